#!/bin/sh
# One tree gives the same .deb, byte for byte: ./package is run again, from nothing, in another
# build folder, at another time and with another umask, and its package compared with the one
# ship_deb_package made. Where they differ it says which files and file times do.
# Usage: deb_reproducible_test.sh SOURCE_DIR FIRST_DEB SECOND_BUILD_DIR
SOURCE=$1
FIRST=$2
SECOND_DIR=$3
# shellcheck source=../support/kit.sh
. "$(dirname "$0")/../support/kit.sh"

[ -f "$FIRST" ] || fail "$FIRST does not exist: ./package did not make it"
rm -rf "$SECOND_DIR"
(umask 002 && PLUMVANE_PACKAGE_DIR=$SECOND_DIR "$SOURCE/package") >"$WORK/package.log" 2>&1 || {
    cat "$WORK/package.log" >&2
    fail "the second ./package failed"
}
second=$SECOND_DIR/$(basename "$FIRST")
[ -f "$second" ] || fail "the second ./package made no $(basename "$FIRST")"
if cmp -s "$FIRST" "$second"; then
    echo "ok: two builds give the same $(basename "$FIRST"), $(wc -c <"$FIRST") bytes"
    exit 0
fi

for n in 1 2; do
    deb=$FIRST
    [ "$n" = 1 ] || deb=$second
    dpkg-deb -R "$deb" "$WORK/$n"
    dpkg-deb -c "$deb" >"$WORK/$n.list"
done
echo "--- the files' modes, owners, sizes and times (first, second) ---" >&2
diff "$WORK/1.list" "$WORK/2.list" >&2
echo "--- the files' contents ---" >&2
diff -r -q "$WORK/1" "$WORK/2" >&2
fail "two builds of one tree give different packages: $FIRST and $second"
