#!/usr/bin/env bash
# Builds the Debian package from a build tree, lists its contents and checks
# what it installs: the files, the dependencies, the desktop entry and the
# AppStream metadata. Everything happens in a temporary folder.
# Usage: check-package.sh BUILD_DIR APP_ID
set -euo pipefail

build=$1
id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
fi
shopt -s nullglob
packages=("$work"/out/lornet_*.deb)
[ ${#packages[@]} -eq 1 ] || fail "expected one lornet_*.deb, found ${#packages[@]}"
deb=${packages[0]}

echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
echo "== contents"
dpkg-deb --contents "$deb"

[ "$(dpkg-deb --field "$deb" Package)" = lornet ] || fail "the package is not called lornet"
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libc6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins adwaita-icon-theme; do
  grep -Eq "(^|[ ,])$needed([ (,]|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root="$work/root"
dpkg-deb --extract "$deb" "$root"
for path in \
  usr/bin/lornet usr/bin/lornet-cut \
  "usr/share/applications/$id.desktop" \
  "usr/share/metainfo/$id.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "usr/share/icons/hicolor/16x16/apps/$id.png" \
  "usr/share/icons/hicolor/48x48/apps/$id.png" \
  "usr/share/icons/hicolor/256x256/apps/$id.png" \
  usr/share/man/man1/lornet.1.gz usr/share/man/man1/lornet-cut.1.gz \
  usr/share/doc/lornet/copyright; do
  [ -e "$root/$path" ] || fail "the package lacks /$path"
done
for program in lornet lornet-cut; do
  [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
for page in lornet lornet-cut; do
  gzip -t "$root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is no gzip file"
done

echo "== desktop entry"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
grep -qx 'Name=Lornet' "$root/usr/share/applications/$id.desktop" || fail "the desktop entry's name is not Lornet"
grep -qx 'Categories=Network;Utility;' "$root/usr/share/applications/$id.desktop" || fail "categories"
grep -qx 'License: Expat' "$root/usr/share/doc/lornet/copyright" || fail "the copyright file names no licence"
grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/$id.metainfo.xml" || fail "the metadata names no licence"
echo "== metadata"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$("$root/usr/bin/lornet-cut" --version | cut -d' ' -f2)\"" \
  "$root/usr/share/metainfo/$id.metainfo.xml" || fail "the metadata's release is not the program's version"
echo "package checked"
