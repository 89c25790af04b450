#!/bin/sh
# The game's window on Linux shows the program's icon, the same bird as the Windows build's.
# Usage: linux_icon_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../e2e/xvfb.sh"
. "$(dirname "$0")/window_icon.sh"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_xvfb
start_game "$GAME"
"$XCLOSE" -prefix -wait 10000 title Plumvane >/dev/null ||
    fail "no window with a title starting \"Plumvane\" appeared within 10 s"
check_window_icon Plumvane
pass "the window's icon is the bird, $ICON_SIZE x $ICON_SIZE"

"$XCLOSE" -prefix close Plumvane || fail "could not send the close request"
wait_for_exit 10000 "the game still runs 10 s after the close request"
