#!/usr/bin/env bash
# The batch recipes of docs/batch.md run on this machine: GNU parallel with
# the local computer as its "hosts", and the indexed Job's script run once
# per index as the pods would run it; the Containerfile and the Job's YAML
# are checked for their syntax only (no container runtime here).
# Usage: batch_recipe_test.sh PROGRAM EXAMPLES_DIR DEPLOY_DIR
set -uo pipefail
program=$(realpath "$1")
examples=$(realpath "$2")
deploy=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/archivo"
ln -s "$program" "$work/bin/visor-fp3"
export PATH="$work/bin:$PATH"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# An archive of seven reports, one of them with a blank in its name.
for name in enero febrero marzo abril mayo "junio bis"; do cp "$examples/invoice.fp3" "$work/archivo/$name.fp3"; done
cp "$examples/listing.fp3" "$work/archivo/listado.fp3"
cd "$work"
reports=(archivo/*.fp3)

# GNU parallel across "hosts": two job slots on the local computer (":").
parallel --will-cite -S 2/: visor-fp3 export pdf {} -d out ::: "${reports[@]}" || fail "parallel exited with $?"
for report in "${reports[@]}"; do
  pdf="out/$(basename "$report" .fp3).pdf"
  [[ $(head -c 5 "$pdf" 2>/dev/null) == "%PDF-" ]] || fail "parallel did not write $pdf"
done
# Several reports per call (-X), and a damaged one: the others are
# written, and parallel's status counts the failed call.
printf 'no es un informe' >"archivo/roto.fp3"
rm -rf out
parallel --will-cite -X -S 2/: visor-fp3 export pdf {} -d out ::: archivo/*.fp3 2>"$work/errors"
status=$?
((status >= 1 && status <= 2)) || fail "parallel with a damaged report exited with $status"
grep -q "roto.fp3" "$work/errors" || fail "the damaged report is not named: $(cat "$work/errors")"
[[ $(ls out | wc -l) -eq ${#reports[@]} ]] || fail "with a damaged report: $(ls out | wc -l) PDF files"
rm "archivo/roto.fp3"

# The Job's YAML and its script, run for every index over a list with the
# pods' environment; every report must be converted exactly once.
python3 - "$deploy/convert-job.yaml" "$work/job" <<'PY' || fail "the Job's YAML"
import sys, yaml
job = yaml.safe_load(open(sys.argv[1]))
assert job["apiVersion"] == "batch/v1" and job["kind"] == "Job"
spec = job["spec"]
assert spec["completionMode"] == "Indexed"
container = spec["template"]["spec"]["containers"][0]
env = {e["name"]: e["value"] for e in container["env"]}
assert int(env["SLICES"]) == spec["completions"], "SLICES must equal completions"
open(sys.argv[2] + ".sh", "w").write(container["args"][0])
open(sys.argv[2] + ".slices", "w").write(env["SLICES"])
PY
slices=$(cat "$work/job.slices")
ls "$PWD"/archivo/*.fp3 >"$work/lista.txt"
mkdir "$work/salida"
for ((i = 0; i < slices; i++)); do
  JOB_COMPLETION_INDEX=$i SLICES=$slices LIST="$work/lista.txt" OUT="$work/salida" sh "$work/job.sh" \
    >>"$work/job.log" 2>&1 || fail "the Job's pod $i failed: $(cat "$work/job.log")"
done
[[ $(grep -c '"file"' "$work/job.log") -eq ${#reports[@]} ]] || fail "the Job's pods reported: $(cat "$work/job.log")"
[[ $(ls "$work/salida" | wc -l) -eq ${#reports[@]} ]] || fail "the Job's pods wrote $(ls "$work/salida" | wc -l) files"

# The Containerfile: known instructions only, the package installed, a
# user of its own.
python3 - "$deploy/Containerfile" <<'PY' || fail "the Containerfile"
import sys
known = {"FROM", "RUN", "COPY", "ADD", "ENV", "ARG", "USER", "WORKDIR", "ENTRYPOINT", "CMD", "LABEL", "EXPOSE",
         "VOLUME", "STOPSIGNAL", "HEALTHCHECK", "SHELL", "ONBUILD"}
lines, continued = [], ""
for raw in open(sys.argv[1]):
    line = raw.rstrip("\n")
    if not continued and (not line.strip() or line.lstrip().startswith("#")):
        continue
    continued += line.rstrip("\\").strip() + " "
    if not line.endswith("\\"):
        lines.append(continued.strip())
        continued = ""
assert not continued, "a continued line without an end"
words = [l.split()[0] for l in lines]
assert words[0] == "FROM", words
assert set(words) <= known, set(words) - known
assert any(l.startswith("RUN") and "apt-get install" in l and ".deb" in l for l in lines)
assert "USER" in words
PY

if ((failures > 0)); then
  echo "$failures batch recipe failures"
  exit 1
fi
echo "batch recipes: parallel, the Job's slices and the container files work"
