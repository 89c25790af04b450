#!/bin/sh
# `cmake --install` into an empty prefix: exactly the program, its menu entry, its icon in the
# hicolor theme, its manual page and its AppStream metadata, and each of them valid.
# Usage: install_test.sh BUILD_DIR (desktop-file-validate and appstreamcli on the PATH)
BUILD=$1
ID=io.github.plumvane.Plumvane
# shellcheck source=../support/kit.sh
. "$(dirname "$0")/../support/kit.sh"
# A space in the prefix, as in a home folder's name: the menu entry must quote the path it names.
PREFIX="$WORK/my games"

cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || {
    cat "$WORK/install.log" >&2
    fail "cmake --install failed"
}

sizes="16 24 32 48 64 128 256"
{
    echo bin/plumvane
    echo "share/applications/$ID.desktop"
    for size in $sizes; do echo "share/icons/hicolor/${size}x$size/apps/$ID.png"; done
    echo "share/icons/hicolor/scalable/apps/$ID.svg"
    echo "share/man/man6/plumvane.6"
    echo "share/metainfo/$ID.metainfo.xml"
    echo "share/plumvane/plumvane.sf2"
} | sort >"$WORK/expected"
(cd "$PREFIX" && find . ! -type d | sed 's|^\./||' | sort) >"$WORK/installed"
diff -u "$WORK/expected" "$WORK/installed" >&2 ||
    fail "the installed files differ from the expected ones (- missing, + unexpected)"
[ -x "$PREFIX/bin/plumvane" ] || fail "bin/plumvane is not executable"
echo "ok: exactly the $(wc -l <"$WORK/expected") expected files"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in $sizes; do
    png=$PREFIX/share/icons/hicolor/${size}x$size/apps/$ID.png
    dims=$(od -An -tu1 -j16 -N8 "$png" |
        awk '{ printf "%dx%d", (($1 * 256 + $2) * 256 + $3) * 256 + $4,
                                (($5 * 256 + $6) * 256 + $7) * 256 + $8 }')
    [ "$dims" = "${size}x$size" ] || fail "the icon in ${size}x$size/ is $dims pixels"
done
echo "ok: every icon has the size of its folder"

desktop=$PREFIX/share/applications/$ID.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the .desktop entry"
# The validator checks neither that the entry starts the installed program nor that its icon is
# the one installed into the theme.
grep -qxF "Exec=\"$PREFIX/bin/plumvane\"" "$desktop" ||
    fail "the .desktop entry does not start \"$PREFIX/bin/plumvane\": $(grep '^Exec=' "$desktop")"
grep -qx "Icon=$ID" "$desktop" || fail "the .desktop entry does not name the installed icon $ID"
# Uninstalling goes by the manifest: the entry written at install time must be in it too.
grep -qxF "$desktop" "$BUILD/install_manifest.txt" ||
    fail "build/install_manifest.txt does not list the menu entry, which would outlive an uninstall"
echo "ok: the .desktop entry validates, names the installed program (quoted) and icon, and is in the manifest"
appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml" ||
    fail "appstreamcli validate rejects the metainfo"
# The whole tree: the metainfo's launchable finds the .desktop entry, and that its icon.
appstreamcli validate-tree --no-net "$PREFIX" || fail "appstreamcli validate-tree rejects the install"
echo "ok: the AppStream metadata validates, on its own and with the installed tree"

# Software centres show the newest release as the version: it has to be the project's.
version=$(sed -n 's/^PLUMVANE_VERSION:INTERNAL=//p' "$BUILD/CMakeCache.txt")
metainfo=$PREFIX/share/metainfo/$ID.metainfo.xml
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*="//; s/"$//')
if [ -z "$version" ] || [ "$newest" != "$version" ]; then
    fail "the metainfo's newest release is \"$newest\", the project's version \"$version\""
fi
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
echo "ok: the metainfo's newest release is the project's version $version, under the MIT licence"
