#!/bin/sh
# A release can be rebuilt from its source tarball alone: ./release --windows-only makes dist/ from
# a clone of this checkout's last commit; its tarball is unpacked where there is no git history
# and no SOURCE_DATE_EPOCH, ./build-windows is run there, and the zip and the installer it makes
# must be dist/'s, byte for byte. Where they differ it says which files and times do.
# Usage: tarball_rebuild_test.sh SOURCE_DIR WORK_DIR
SOURCE=$1
WORK=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$WORK"
mkdir -p "$WORK"
git clone --quiet --no-local "$SOURCE" "$WORK/repo" || fail "cannot clone $SOURCE"
"$WORK/repo/release" --windows-only >"$WORK/release.log" 2>&1 ||
    { cat "$WORK/release.log" >&2; fail "./release --windows-only failed"; }
version=$(sed -n 's/^project(Plumvane VERSION \([0-9.]*\).*/\1/p' "$WORK/repo/CMakeLists.txt")
dist=$WORK/repo/dist
tarball=$dist/plumvane-$version-src.tar.gz
[ -f "$tarball" ] || fail "./release made no $(basename "$tarball")"

mkdir -p "$WORK/unpacked"
tar -xzf "$tarball" -C "$WORK/unpacked" || fail "$(basename "$tarball") does not unpack"
tree=$WORK/unpacked/plumvane-$version
[ ! -e "$tree/.git" ] || fail "the tarball carries a .git"
(cd "$tree" && env -u SOURCE_DATE_EPOCH ./build-windows) >"$WORK/rebuild.log" 2>&1 ||
    { cat "$WORK/rebuild.log" >&2; fail "./build-windows failed in the unpacked tarball"; }
commit_time=$(git -C "$WORK/repo" log -1 --format=%ct)
stamped=$(cd "$tree" && env -u SOURCE_DATE_EPOCH tools/source-date-epoch)
[ "$stamped" = "$commit_time" ] ||
    fail "the tarball's tools/source-date-epoch says $stamped, the commit's time is $commit_time"
echo "ok: the tarball alone gives the commit's time, $commit_time"

status=0
for artefact in "plumvane-$version-win64.zip" "plumvane-$version-setup.exe"; do
    if cmp -s "$dist/$artefact" "$tree/build-win64/$artefact"; then
        echo "ok: $artefact from the tarball is dist/'s, $(wc -c <"$dist/$artefact") bytes"
        continue
    fi
    status=1
    echo "FAIL: $artefact from the tarball differs from dist/'s" >&2
    case "$artefact" in
        *.zip)
            for side in dist tarball; do
                zip=$dist/$artefact
                [ "$side" = dist ] || zip=$tree/build-win64/$artefact
                mkdir -p "$WORK/$side"
                unzip -Z -l "$zip" >"$WORK/$side.list"
                (cd "$WORK/$side" && unzip -q -o "$zip")
            done
            diff "$WORK/dist.list" "$WORK/tarball.list" >&2
            diff -r -q "$WORK/dist" "$WORK/tarball" >&2
            ;;
    esac
done
exit "$status"
