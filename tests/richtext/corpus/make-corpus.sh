#!/bin/sh
# Regenerates the RTF files of this folder from the sources in src/ with real
# word processors: LibreOffice (soffice) and pandoc. Run from anywhere; the
# files are committed, so the tests need neither program.
set -eu
cd "$(dirname "$0")"
profile="file:///tmp/vs-corpus-lo-$$"
soffice -env:UserInstallation="$profile" --headless --infilter="HTML (StarWriter)" \
  --convert-to 'rtf:Rich Text Format' --outdir . src/styles.html src/align.html src/lists.html src/unicode.html src/starts.html \
  src/tables.html
soffice -env:UserInstallation="$profile" --headless --infilter="Text (encoded):UTF8" \
  --convert-to 'rtf:Rich Text Format' --outdir . src/plain.txt
for f in styles lists tables; do
  pandoc -s -f markdown -t rtf "src/$f.md" -o "pandoc-$f.rtf"
done
rm -rf "/tmp/vs-corpus-lo-$$"
