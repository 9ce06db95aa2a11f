#!/usr/bin/env bash
# The bash completion, sourced into a plain bash as an installed one is:
# each case types a command line and checks words that must and must not
# be offered. Usage: completion_test.sh PROGRAM COMPLETION_SCRIPT
set -uo pipefail
program=$(realpath "$1")
script=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program under its installed name, first in PATH.
mkdir "$work/bin" "$work/files" "$work/files/sub"
ln -s "$program" "$work/bin/visor-fp3"
export PATH="$work/bin:$PATH"
touch "$work/files/factura.fp3" "$work/files/firmado.fp3f64" "$work/files/notas.txt"
cd "$work/files"
# shellcheck source=/dev/null
source "$script"

failures=0
# complete LINE: runs the completion function on LINE, split into words as
# bash does with "=" among its word breaks; prints the offered words.
complete_line() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -r -a COMP_WORDS <<<"${line//=/ = }"
  # A line ending in a blank completes a new, empty word.
  [[ $line == *" " ]] && COMP_WORDS+=("")
  [[ $line == *"=" ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _visor_fp3
  printf '%s\n' "${COMPREPLY[@]}"
}

# check LINE 'WANTED...' 'UNWANTED...'
check() {
  local offered word
  offered=$(complete_line "$1")
  for word in $2; do
    grep -qxF -- "$word" <<<"$offered" || { echo "FAIL '$1': '$word' not offered (got: ${offered//$'\n'/ })"; failures=$((failures + 1)); }
  done
  for word in ${3:-}; do
    grep -qxF -- "$word" <<<"$offered" && { echo "FAIL '$1': '$word' offered"; failures=$((failures + 1)); }
  done
}

check "visor-fp3 " "export info print render verify help factura.fp3 firmado.fp3f64 sub" "notas.txt"
check "visor-fp3 ex" "export" "info"
check "visor-fp3 --v" "--version" ""
check "visor-fp3 help ex" "export" "info"
check "visor-fp3 export " "pdf csv txt tiff mail" "export"
check "visor-fp3 export t" "txt tiff" "pdf"
check "visor-fp3 export csv factura.fp3 --set Enc" "Encoding=" "Separator="
check "visor-fp3 export csv factura.fp3 --set " "Separator= OEMCodepage= Encoding= UTF8BOM=" "Compression="
check "visor-fp3 export csv factura.fp3 --set Encoding=" "ANSI OEM UTF8" ""
check "visor-fp3 export txt factura.fp3 --set Encoding=u" "UTF8" "ANSI"
check "visor-fp3 export csv factura.fp3 --set UTF8BOM=" "True False" ""
check "visor-fp3 export tiff --set Comp" "Compression=" ""
check "visor-fp3 export tiff factura.fp3 --set Compression=P" "PackBits" "None Deflate"
check "visor-fp3 export pdf factura.fp3 --set Ti" "Title=" ""
check "visor-fp3 export pdf factura.fp3 --j" "--json" "--set"
check "visor-fp3 export pdf factura.fp3 -d " "sub" "factura.fp3 notas.txt"
check "visor-fp3 export pdf --attach " "" ""
check "visor-fp3 export mail factura.fp3 --attach p" "pdf" "csv"
check "visor-fp3 info " "factura.fp3 firmado.fp3f64 sub" "notas.txt"
check "visor-fp3 print factura.fp3 --set Co" "Copies= Collate=" "Encoding="
check "visor-fp3 render factura.fp3 --s" "--scale --size" "--set"

if ((failures > 0)); then
  echo "$failures completion failures"
  exit 1
fi
echo "completion: all cases pass"
