#!/bin/sh
# The game's window on Linux shows the program's icon, the same bird as the Windows build's.
# Usage: linux_icon_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../support/kit.sh"
. "$(dirname "$0")/../support/window_icon.sh"

start_xvfb
start_game "$GAME"
wait_for_window 10000 title
check_window_icon Plumvane
pass "the window's icon is the bird, $ICON_SIZE x $ICON_SIZE"

close_window 10000 "the game still runs 10 s after the close request"
