#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a
# package manager see: the tree, the launcher entry and metainfo validated by
# the freedesktop tools, the installed command line finding its render
# program, and the Debian package's contents and dependencies.
# usage: test_install.sh BUILD_DIR
set -euo pipefail
BUILD=$1
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PREFIX=$TMP/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
ID=org.vellumstone.Vellumstone
for f in bin/vellumstone bin/vellumstone-cli libexec/vellumstone/vellumstone-cli-render; do
  [ -x "$PREFIX/$f" ] || fail "$f is not installed as a program"
done
for f in share/applications/$ID.desktop share/metainfo/$ID.metainfo.xml share/icons/hicolor/scalable/apps/$ID.svg \
  share/man/man1/vellumstone-cli.1.gz share/bash-completion/completions/vellumstone-cli share/vellumstone/Bible.Pdf; do
  [ -s "$PREFIX/$f" ] || fail "$f is missing"
done
for size in 16 24 32 48 64 128 256; do
  png=$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png
  [ -s "$png" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done

desktop-file-validate "$PREFIX/share/applications/$ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml" >/dev/null || fail "appstreamcli validate"
grep -qx "Icon=$ID" "$PREFIX/share/applications/$ID.desktop" || fail "the entry names another icon"
grep -qx "Exec=vellumstone" "$PREFIX/share/applications/$ID.desktop" || fail "the entry starts another program"
# The frame's window class (Qt's WM_CLASS is the application name).
grep -qx "StartupWMClass=Vellumstone" "$PREFIX/share/applications/$ID.desktop" || fail "StartupWMClass"

# The installed command line: a store command, and a document command that
# runs the render program from libexec (nothing of the build tree beside it).
mkdir "$TMP/work"
"$PREFIX/bin/vellumstone-cli" --dir "$TMP/work" add PNotas PNO:Book=Genesis PNO:Chap=1 >/dev/null || fail "installed add"
printf 'In the beginning' > "$TMP/in.txt"
"$PREFIX/bin/vellumstone-cli" convert "$TMP/in.txt" "$TMP/out.rtf" || fail "installed convert"
grep -q 'In the beginning' "$TMP/out.rtf" || fail "convert wrote no text"

# The Debian package of this build: what it holds and what it needs.
(cd "$TMP" && cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$TMP/pkg" >/dev/null) || fail "cpack"
DEB=$(ls "$TMP"/pkg/vellumstone_*.deb)
contents=$(dpkg-deb -c "$DEB" | awk '{print $6}')
for f in ./usr/bin/vellumstone ./usr/bin/vellumstone-cli ./usr/libexec/vellumstone/vellumstone-cli-render \
  ./usr/share/applications/$ID.desktop ./usr/share/metainfo/$ID.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/$ID.png ./usr/share/man/man1/vellumstone-cli.1.gz; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$DEB" Depends)
for d in libqt6widgets6 libsqlite3-0 libqpdf qt6-qpa-plugins fonts-dejavu-core; do
  grep -q "$d" <<<"$depends" || fail "the package does not depend on $d: $depends"
done
echo "install tree, launcher entry, metainfo and package are as they should be"
