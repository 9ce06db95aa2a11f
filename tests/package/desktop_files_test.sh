#!/usr/bin/env bash
# The files that make the viewer a desktop citizen, read by the desktop's own
# tools: the desktop entry and the AppStream metainfo validate; with the MIME
# package in a private data folder a report saved without its extension and
# a signed report are recognised by content, and a Base64 certificate is
# not; the thumbnailer's Exec line, run as a file manager runs it, makes a
# PNG of page 1 of each example at the asked size.
# Arguments: the program, data/ in the sources, data/ in the build, examples/,
# the project's version.
set -euo pipefail
program=$1 data=$2 built=$3 examples=$4 version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$data/visor-fp3.desktop"
metainfo=$(ls "$built"/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not version $version"

mime=$work/share/mime
mkdir -p "$mime/packages"
cp "$data/visor-fp3-mime.xml" "$mime/packages/visor-fp3.xml"
update-mime-database "$mime"
type_of() { XDG_DATA_HOME=$work/share mimetype --brief "$1"; }
cp "$examples/invoice.fp3" "$work/factura"
[[ $(type_of "$work/factura") == application/x-folioforge-fp3 ]] ||
  fail "a report without extension: $(type_of "$work/factura")"
# Signed reports with both lengths of DER header: below and above 64 KB.
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=Prueba -days 2 -keyout "$work/key.pem" -out "$work/cert.pem" \
  2>/dev/null
printf '<?xml version="1.0"?><preparedreport/>' > "$work/short.fp3"
for report in "$work/short.fp3" "$examples/listing.fp3"; do
  signed=$work/firmado-$(basename "$report" .fp3)
  openssl cms -sign -binary -nodetach -in "$report" -signer "$work/cert.pem" -inkey "$work/key.pem" -outform DER |
    base64 -w 76 > "$signed"
  [[ $(type_of "$signed") == application/x-folioforge-fp3f64 ]] || fail "$signed: $(type_of "$signed")"
done
openssl x509 -in "$work/cert.pem" -outform DER | base64 -w 76 > "$work/certificado"
[[ $(type_of "$work/certificado") != application/x-folioforge-fp3f64 ]] ||
  fail "a certificate taken for a signed report"

line=$(sed -n 's/^Exec=//p' "$data/visor-fp3.thumbnailer")
[[ $(sed -n 's/^TryExec=//p' "$data/visor-fp3.thumbnailer") == visor-fp3 ]] || fail "TryExec is not the program"
for size in 128 256; do
  for report in "$examples"/*.fp3; do
    out=$work/$(basename "$report" .fp3)-$size.png
    command=${line//%i/$report}
    command=${command//%s/$size}
    command=${command//%o/$out}
    # The file manager starts it without a display, the program on its PATH.
    (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; PATH=$(dirname "$program"):$PATH; eval "$command")
    /usr/bin/python3 - "$out" "$size" <<'PY' || fail "$report at $size"
import sys
from PIL import Image
image = Image.open(sys.argv[1])
assert image.format == "PNG", image.format
assert max(image.size) == int(sys.argv[2]), image.size
# A page, not an empty sheet: some pixels are not white.
assert image.convert("L").getextrema()[0] < 128, "blank"
PY
  done
done
# A size the thumbnailer could not mean is a usage error.
for bad in "--size 0" "--size ancho" "--size 64 --scale 2"; do
  status=0
  # shellcheck disable=SC2086
  "$program" render "$examples/invoice.fp3" --page 1 $bad -o "$work/mal.png" 2>/dev/null || status=$?
  [[ $status == 2 && ! -e $work/mal.png ]] || fail "render $bad: exit $status"
done
echo "desktop files pass"
