#!/bin/sh
# The Windows build under Wine on a private Xvfb with no window manager: the window titled
# "Plumvane" appears with the program's icon, its caption turns to "Plumvane FPS: " and a number,
# quick clicks (double clicks to Windows) each flap, and the desktop's close request ends the
# program with exit code 0.
# Usage: windows_test.sh PLUMVANE_EXE XCLOSE PPM_PROBE
# Exits 77 (skipped) only when Wine is missing and cannot be installed here.
EXE=$1
XCLOSE=$2
PROBE=$3
. "$(dirname "$0")/../e2e/xvfb.sh"
. "$(dirname "$0")/../e2e/double_click.sh"
. "$(dirname "$0")/window_icon.sh"

# The 64-bit loader itself, so that Debian's wrapper does not ask for the 32-bit one.
find_wine() {
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64)" "$(command -v wine)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            WINE=$candidate
            return 0
        fi
    done
    return 1
}

if ! find_wine; then
    echo "Wine is missing: installing wine64"
    sudo=
    [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
    apt="$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600"
    { $apt update -qq && $apt install -y -qq --no-install-recommends wine64; } >"$WORK/apt.log" 2>&1
    if ! find_wine; then
        echo "SKIP: Wine is not installed and cannot be installed here:" >&2
        tail -n 5 "$WORK/apt.log" >&2
        exit 77
    fi
fi
[ -f "$EXE" ] || fail "$EXE does not exist: ./build-windows did not build it"

WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
# A fresh prefix each run. No dialogs offering to download Mono or Gecko, which nobody would
# answer; no debug chatter.
export WINEPREFIX="$WORK/wineprefix" WINELOADER="$WINE" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() {
    [ -n "$WINESERVER" ] && "$WINESERVER" -k 2>/dev/null
    cleanup
}
trap stop_wine EXIT

start_xvfb
started=$(date +%s)
start_game "$WINE" "$EXE"

# Making the prefix on the first start takes a while.
wait_for_window 240000 title
title=$WINDOW_INFO
check_first_title "$title"
pass "a window titled \"$title\" appeared after $(($(date +%s) - started)) s"

wait_for_caption 15000
pass "caption \"$CAPTION\""

# Wine puts the class's icon, the module's "MAINICON", on the X window.
check_window_icon Plumvane
pass "the window's icon is the bird, $ICON_SIZE x $ICON_SIZE"

check_quick_clicks_flap Plumvane "$PROBE"

close_window 30000 "the program still runs 30 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the program exited with code $EXIT_CODE after the close request"
pass "the close request ended the program with exit code 0"
