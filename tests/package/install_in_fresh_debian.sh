#!/usr/bin/env bash
# Builds the Debian package and installs it in a fresh Debian 12 root made
# with debootstrap (the mirror is the machine's own apt source): the
# package's dependencies must be enough to run the program there, the
# desktop's databases must then open both kinds of report with it, the
# thumbnailer must draw a page, the metainfo, guide and copyright must be in
# place, and removing the package must leave none of its files behind. Needs root and
# the network; labelled slow.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
deb=$("$repo/tools/package" | tail -n 1)
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
root=$(mktemp -d /tmp/visor-package-root.XXXXXX)
cleanup() {
  umount -R "$root/proc" "$root/dev" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
tarball=/tmp/visor-package-bookworm.tgz
[[ -f $tarball ]] || debootstrap --variant=minbase --make-tarball="$tarball" bookworm "$root.dl" "$mirror" >/dev/null
rm -rf "$root.dl"
debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$root" "$mirror" >/dev/null
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
cp "$deb" "$root/tmp/"
cp "$repo/examples/invoice.fp3" "$root/tmp/"
# Each step is shown before it runs, so that a failure names its step.
in_root() {
  echo "== $1"
  chroot "$root" /bin/bash -ec "$1"
}

in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb") >/dev/null"
in_root "visor-fp3 --help | grep -q 'visor-fp3'"
in_root "cd /tmp && visor-fp3 info invoice.fp3 | grep -q '\"pages\": 3'"
in_root "cd /tmp && visor-fp3 export pdf invoice.fp3 -o invoice.pdf && head -c 5 invoice.pdf | grep -q '%PDF-'"
# The verification library that came in the package answers (02: not a
# signed report, on stderr with exit status 12) rather than failing to load.
in_root "cd /tmp && printf 'no firmado' > x.fp3f64 && { visor-fp3 verify x.fp3f64 -o x.fp3 2>err; test \$? = 12; } &&
  grep -q '^visor-fp3: x.fp3f64: 02' err"
# The desktop's databases know the types and open them with the viewer.
in_root "grep -q 'application/x-folioforge-fp3=.*visor-fp3.desktop' /usr/share/applications/mimeinfo.cache"
in_root "grep -q 'application/x-folioforge-fp3f64=.*visor-fp3.desktop' /usr/share/applications/mimeinfo.cache"
in_root "grep -q 'application/x-folioforge-fp3f64:\*.fp3f64' /usr/share/mime/globs2"
in_root "test \"\$(xdg-mime query filetype /tmp/invoice.fp3)\" = application/x-folioforge-fp3"
in_root "test \"\$(xdg-mime query default application/x-folioforge-fp3)\" = visor-fp3.desktop"

# A report saved without its extension is still a report.
in_root "cp /tmp/invoice.fp3 /tmp/factura &&
  test \"\$(xdg-mime query filetype /tmp/factura)\" = application/x-folioforge-fp3"
# The thumbnailer's own line, as a file manager runs it, draws page 1.
in_root "cd /tmp && line=\$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/visor-fp3.thumbnailer) &&
  line=\${line//%i/invoice.fp3} && line=\${line//%s/128} && line=\${line//%o/thumb.png} && eval \"\$line\" &&
  head -c 8 thumb.png | od -An -c | grep -q 'P   N   G'"
# Software centres find the metainfo with the package's version; the guide,
# the copyright and the changelog are where Debian puts them.
in_root "grep -q '<release version=\"$(dpkg-deb -f "$deb" Version)\"' /usr/share/metainfo/*.metainfo.xml"
in_root "grep -q '<launchable type=\"desktop-id\">visor-fp3.desktop</launchable>' /usr/share/metainfo/*.metainfo.xml"
in_root "test -f /usr/share/doc/visor-fp3/guia/index.html &&
  test -f /usr/share/doc/visor-fp3/guia/imagenes/exportar-pdf.png"
in_root "grep -q '^License: Expat' /usr/share/doc/visor-fp3/copyright &&
  zcat /usr/share/doc/visor-fp3/changelog.gz | grep -q '^visor-fp3 ('"
in_root "test -f /usr/share/icons/hicolor/256x256/apps/visor-fp3.png"

# Removing it leaves nothing behind.
in_root "dpkg -L visor-fp3 > /tmp/files && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq visor-fp3 >/dev/null"
in_root "while read -r f; do [[ -d \$f || ! -e \$f ]] || { echo \"left behind: \$f\"; exit 1; }; done < /tmp/files"
in_root "! grep -q visor-fp3 /usr/share/applications/mimeinfo.cache && ! grep -q folioforge /usr/share/mime/globs2"
echo "package installs, runs and is removed cleanly"
