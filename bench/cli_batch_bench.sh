#!/usr/bin/env bash
# Many small reports to PDF: one call of the command line with -j 2
# against a shell loop of one call per report, measured in the same run.
# Usage: bench/cli_batch_bench.sh PROGRAM GENERATOR [COUNT]
# Prints the files per second of each and their ratio.
set -euo pipefail
program=$(realpath "$1")
generator=$(realpath "$2")
count=${3:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/loop"
# One page of the listing: a small report, as most of an archive is.
"$generator" listing 1 -o "$work/report.fp3"
for ((i = 1; i <= count; i++)); do cp "$work/report.fp3" "$(printf '%s/in/informe-%04d.fp3' "$work" "$i")"; done

now() { date +%s.%N; }

start=$(now)
for report in "$work"/in/*.fp3; do
  name=$(basename "$report" .fp3)
  "$program" export pdf "$report" -o "$work/loop/$name.pdf"
done
loop=$(echo "$(now) - $start" | bc)

start=$(now)
"$program" export pdf "$work"/in/*.fp3 -d "$work/batch" -j 2
batch=$(echo "$(now) - $start" | bc)

written_loop=$(ls "$work/loop" | wc -l)
written_batch=$(ls "$work/batch" | wc -l)
if ((written_loop != count || written_batch != count)); then
  echo "cli_batch_bench: wrote $written_loop and $written_batch PDF files of $count" >&2
  exit 1
fi
printf 'reports: %d (%s bytes each)\n' "$count" "$(stat -c %s "$work/report.fp3")"
printf 'shell loop, one call per report: %8.2f s  %7.1f files/s\n' "$loop" "$(echo "$count / $loop" | bc -l)"
printf 'one call, -j 2:                  %8.2f s  %7.1f files/s\n' "$batch" "$(echo "$count / $batch" | bc -l)"
printf 'ratio (files/s of -j 2 over the loop): %.2f\n' "$(echo "$loop / $batch" | bc -l)"
