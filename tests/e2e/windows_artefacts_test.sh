#!/bin/sh
# What ./build-windows hands to players, read without running it: plumvane.exe's version resource
# (Properties > Details) carries the project's version; its manifest runs it as the user, for
# Windows 10 and 11, not DPI-aware; it has no debugging sections; and the zip holds exactly the
# same exe, README.txt (for a Windows player), LICENSE.txt and THIRD-PARTY.txt (the notices of
# what the exe links in), the texts with CRLF line ends throughout.
# Usage: windows_artefacts_test.sh WIN64_DIR VERSION WINDRES OBJDUMP
DIR=$(cd "$1" && pwd)
VERSION=$2
WINDRES=$3
OBJDUMP=$4
# shellcheck source=../support/kit.sh
. "$(dirname "$0")/../support/kit.sh"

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

# The manifest as windres prints it: RT_MANIFEST id 1, its lines quoted, with quotes doubled.
sed -n '/^1 24 /,/^END/p' "$WORK/resources.rc" | sed 's/^ *"//; s/\\n"$//; s/""/"/g' >"$WORK/manifest"
[ -s "$WORK/manifest" ] || fail "plumvane.exe has no application manifest (resource 1 of type 24)"
while read -r what pattern; do
    grep -Eq "$pattern" "$WORK/manifest" || fail "the manifest does not $what: no /$pattern/"
done <<'EOF2'
run-as-the-user <requestedExecutionLevel level="asInvoker"
declare-Windows-10-and-11 <supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"/>
leave-DPI-scaling-to-Windows <dpiAware [^>]*>false</dpiAware>
leave-DPI-scaling-to-Windows <dpiAwareness [^>]*>unaware</dpiAwareness>
EOF2
echo "ok: the manifest runs the game as the user, on Windows 10 and 11, scaled by Windows"

"$OBJDUMP" -h "$exe" >"$WORK/sections" || fail "objdump cannot read $exe"
if grep -q ' \.debug' "$WORK/sections"; then
    fail "plumvane.exe keeps debugging sections: $(grep -o ' \.debug[a-z_]*' "$WORK/sections" | tr -d '\n')"
fi
echo "ok: plumvane.exe has no debugging sections ($(wc -c <"$exe") bytes)"

name=plumvane-$VERSION-win64
zip=$DIR/$name.zip
[ -f "$zip" ] || fail "$zip does not exist"
(cd "$WORK" && cmake -E tar xf "$zip") || fail "$zip cannot be unpacked"
(cd "$WORK" && find "$name" ! -type d | LC_ALL=C sort) >"$WORK/listed"
printf '%s\n' "$name/LICENSE.txt" "$name/README.txt" "$name/THIRD-PARTY.txt" "$name/plumvane.exe" \
    >"$WORK/expected"
diff -u "$WORK/expected" "$WORK/listed" >&2 || fail "the zip's files differ (- missing, + unexpected)"
cmp -s "$exe" "$WORK/$name/plumvane.exe" || fail "the zip's plumvane.exe is not the one built"
for text in README.txt LICENSE.txt THIRD-PARTY.txt; do
    file=$WORK/$name/$text
    # Every line ends in CR LF, and no CR stands anywhere else.
    lines=$(wc -l <"$file")
    crlf=$(grep -c "$(printf '\r')\$" "$file")
    cr=$(tr -cd '\r' <"$file" | wc -c)
    if [ "$lines" -eq 0 ] || [ "$crlf" -ne "$lines" ] || [ "$cr" -ne "$lines" ]; then
        fail "$text has $lines lines, $crlf ending in CR LF and $cr CRs: not CRLF throughout"
    fi
done
# The notices of the runtime the exe links statically, and a README for a player, not a builder.
for part in "MinGW-w64 runtime" winpthreads "libstdc++ and libgcc" "GCC RUNTIME LIBRARY EXCEPTION"; do
    grep -qF "$part" "$WORK/$name/THIRD-PARTY.txt" || fail "THIRD-PARTY.txt does not name $part"
done
head -n 1 "$WORK/$name/README.txt" | grep -q "^Plumvane $VERSION for Windows" ||
    fail "README.txt does not open with \"Plumvane $VERSION for Windows\""
if grep -Eq 'apt |sudo|cmake|\./run|\.png' "$WORK/$name/README.txt"; then
    fail "README.txt speaks of building on Linux: $(grep -E 'apt |sudo|cmake|\./run|\.png' "$WORK/$name/README.txt" | head -n 1)"
fi
echo "ok: $name.zip holds the built exe, README.txt, LICENSE.txt and THIRD-PARTY.txt, CRLF"
