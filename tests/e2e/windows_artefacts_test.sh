#!/bin/sh
# What ./build-windows hands to players, read without running it: plumvane.exe's version resource
# (Properties > Details) carries the project's version, and the zip holds exactly the same exe,
# README.txt and LICENSE.txt, the two texts with CRLF line ends throughout.
# Usage: windows_artefacts_test.sh WIN64_DIR VERSION WINDRES
DIR=$(cd "$1" && pwd)
VERSION=$2
WINDRES=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

exe=$DIR/plumvane.exe
[ -f "$exe" ] || fail "$exe does not exist: ./build-windows did not build it"
"$WINDRES" -J coff -O rc -i "$exe" >"$WORK/resources.rc" 2>&1 ||
    fail "windres cannot read the resources of $exe: $(cat "$WORK/resources.rc")"
numbers=$(echo "$VERSION" | sed 's/\./, /g')
while IFS= read -r line; do
    grep -qxF "$line" "$WORK/resources.rc" || fail "the version resource lacks: $line"
done <<EOF2
 FILEVERSION $numbers, 0
 PRODUCTVERSION $numbers, 0
      VALUE "FileVersion", "$VERSION"
      VALUE "ProductVersion", "$VERSION"
      VALUE "ProductName", "Plumvane"
      VALUE "FileDescription", "Plumvane, a one-button arcade game"
      VALUE "OriginalFilename", "plumvane.exe"
EOF2
grep -Eq '^      VALUE "LegalCopyright", "Copyright \(c\) [0-9]{4} The Plumvane developers"$' \
    "$WORK/resources.rc" || fail "the version resource has no copyright line"
echo "ok: the version resource says Plumvane $VERSION, with its description and copyright"

name=plumvane-$VERSION-win64
zip=$DIR/$name.zip
[ -f "$zip" ] || fail "$zip does not exist"
(cd "$WORK" && cmake -E tar xf "$zip") || fail "$zip cannot be unpacked"
(cd "$WORK" && find "$name" ! -type d | LC_ALL=C sort) >"$WORK/listed"
printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/plumvane.exe" >"$WORK/expected"
diff -u "$WORK/expected" "$WORK/listed" >&2 || fail "the zip's files differ (- missing, + unexpected)"
cmp -s "$exe" "$WORK/$name/plumvane.exe" || fail "the zip's plumvane.exe is not the one built"
for text in README.txt LICENSE.txt; do
    file=$WORK/$name/$text
    # Every line ends in CR LF, and no CR stands anywhere else.
    lines=$(wc -l <"$file")
    crlf=$(grep -c "$(printf '\r')\$" "$file")
    cr=$(tr -cd '\r' <"$file" | wc -c)
    [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] && [ "$cr" -eq "$lines" ] ||
        fail "$text has $lines lines, $crlf ending in CR LF and $cr CRs: not CRLF throughout"
done
echo "ok: $name.zip holds the built exe, README.txt and LICENSE.txt with CRLF line ends"
