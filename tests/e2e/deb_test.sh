#!/bin/sh
# The Debian package as a player gets it: installed with apt-get, the game started by the Exec
# line of its installed menu entry opens its window on a private Xvfb, shows the frame rate and
# ends with exit code 0 when closed; `apt-get purge` then leaves none of the package's files.
# Usage: deb_test.sh DEB XCLOSE
# Exits 77 (skipped) where it cannot install: not root and no sudo without a password, or a
# plumvane package already installed, which it would remove.
DEB=$(realpath "$1")
XCLOSE=$2
. "$(dirname "$0")/../support/xvfb.sh"
ID=io.github.plumvane.Plumvane

[ -f "$DEB" ] || fail "$DEB does not exist: ./package did not make it"
sudo=
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "SKIP: installing a package needs root, or sudo without a password" >&2
        exit 77
    fi
    sudo="sudo -n"
fi
if dpkg-query -W -f='${Status}' plumvane 2>/dev/null | grep -q installed; then
    echo "SKIP: a plumvane package is installed here already; the test would remove it" >&2
    exit 77
fi
apt="$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q"

# The package goes again however the test ends.
installed=
purge() {
    [ -n "$installed" ] && $apt purge plumvane >"$WORK/purge.log" 2>&1
    installed=
}
trap 'purge; cleanup' EXIT

$apt install "$DEB" >"$WORK/install.log" 2>&1 || {
    cat "$WORK/install.log" >&2
    fail "apt-get install $DEB failed"
}
installed=1
dpkg -L plumvane >"$WORK/listed" || fail "dpkg knows no files of the installed package"
while read -r path; do
    [ -d "$path" ] || echo "$path"
done <"$WORK/listed" >"$WORK/files"
pass "installed: $(wc -l <"$WORK/files") files"

# The menu entry's command, field codes dropped, found as a desktop session finds it: on Debian's
# default PATH for users, which holds /usr/games (root's does not).
desktop=/usr/share/applications/$ID.desktop
[ -f "$desktop" ] || fail "the package installs no menu entry $desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[a-zA-Z]//g')
[ -n "$exec_line" ] || fail "the menu entry has no Exec line"
# shellcheck disable=SC2086 # split into fields
set -- $exec_line
program=$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v "$1") ||
    fail "the menu entry's command \"$1\" is not on the desktop's PATH"
shift
start_xvfb
start_game "$program" "$@"
wait_for_window 20000 title
check_first_title "$WINDOW_INFO"
wait_for_caption 15000
pass "Exec=$exec_line ($program) shows \"$CAPTION\""
close_window 10000 "the game still runs 10 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE after the close request"
pass "the close request ended the game with exit code 0"

purge
if dpkg-query -W -f='${Status}' plumvane 2>/dev/null | grep -q installed; then
    fail "the package is still installed after apt-get purge: $(cat "$WORK/purge.log")"
fi
while read -r path; do
    [ -e "$path" ] && echo "$path"
done <"$WORK/files" >"$WORK/left"
if [ -s "$WORK/left" ]; then
    sed 's/^/  /' "$WORK/left" >&2
    fail "apt-get purge left these files of the package"
fi
pass "apt-get purge removed all $(wc -l <"$WORK/files") files"
