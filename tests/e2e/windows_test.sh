#!/bin/sh
# The Windows build under Wine on a private Xvfb with no window manager: the window titled
# "Plumvane" appears with the program's icon, its caption turns to "Plumvane FPS: " and a number,
# quick clicks (double clicks to Windows) each flap, and the desktop's close request ends the
# program with exit code 0.
# Usage: windows_test.sh PLUMVANE_EXE XCLOSE WINE PPM_PROBE
EXE=$1
XCLOSE=$2
WINE=$3
PROBE=$4
. "$(dirname "$0")/../support/kit.sh"
. "$(dirname "$0")/../support/double_click.sh"
. "$(dirname "$0")/../support/window_icon.sh"
. "$(dirname "$0")/../support/wine.sh"

use_wine
[ -f "$EXE" ] || fail "$EXE does not exist: the Windows build did not make it"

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
