#!/bin/sh
# The Debian package as a player gets it: installed with apt-get, the game started by the Exec
# line of its installed menu entry opens its window on a private Xvfb, shows the frame rate, has
# the class the entry names and ends with exit code 0 when closed; `gio launch` starts the entry
# where /usr/games is not on PATH; `apt-get purge` then leaves none of the package's files.
# Usage: deb_test.sh DEB XCLOSE
# Exits 77 (skipped) where it cannot install: not root and no sudo without a password, or a
# plumvane package already installed, which it would remove.
DEB=$(realpath "$1")
XCLOSE=$2
# shellcheck source=tests/support/kit.sh
. "$(dirname "$0")/../support/kit.sh"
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

# The menu entry as launchers read it. Its command is the installed program's full path, so that
# it starts whatever PATH the launcher has: a systemd user session's or root's lacks /usr/games.
desktop=/usr/share/applications/$ID.desktop
[ -f "$desktop" ] || fail "the package installs no menu entry $desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[a-zA-Z]//g')
[ "$exec_line" = /usr/games/plumvane ] ||
    fail "the menu entry's command is \"$exec_line\", expected /usr/games/plumvane"
bare_path=/usr/local/bin:/usr/bin:/bin
start_xvfb
start_game /usr/bin/env PATH=$bare_path "$exec_line"
wait_for_window 20000 title
check_first_title "$WINDOW_INFO"
wait_for_caption 15000
pass "Exec=$exec_line shows \"$CAPTION\" with PATH=$bare_path"

# A dock matches the window to its entry by the window's class.
window=$(xdotool search --name '^Plumvane' | head -n 1)
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
if [ -z "$class" ] || [ "$class" != "$wm_class" ]; then
    fail "the window's class is \"$class\", the menu entry's StartupWMClass \"$wm_class\""
fi
pass "the window's class \"$class\" is the entry's StartupWMClass"
close_window 10000 "the game still runs 10 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE after the close request"
pass "the close request ended the game with exit code 0"

# Launched as a desktop launches it: gio reads the entry and starts its command, here from an
# environment without /usr/games on PATH. gio does not wait for it, so the game is found by its
# window, and its end by its process id.
PATH=$bare_path SDL_AUDIODRIVER=dummy gio launch "$desktop" >"$WORK/gio.log" 2>&1 ||
    fail "gio launch $desktop failed: $(cat "$WORK/gio.log")"
wait_for_window 20000 title
pid=$(xprop -id "$(xdotool search --name '^Plumvane' | head -n 1)" _NET_WM_PID |
    sed -n 's/.* = //p')
[ -n "$pid" ] || fail "the window gio launched names no process (_NET_WM_PID)"
[ "$(readlink "/proc/$pid/exe")" = /usr/games/plumvane ] ||
    fail "the window gio launched is not /usr/games/plumvane's"
"$XCLOSE" -prefix close Plumvane || fail "could not send the close request"
# Not our child: once ended it may stay a zombie until its new parent reaps it.
launched_running() {
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ]
}
tries=0
while launched_running && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
if launched_running; then
    kill "$pid"
    fail "the game gio launched still runs 10 s after the close request"
fi
pass "gio launch started the game with PATH=$bare_path, and closing its window ended it"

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
