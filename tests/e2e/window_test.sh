#!/bin/sh
# The game's window under Xvfb with no window manager: where it opens and how large, the frame
# counter in its caption, and a clean exit on the desktop's close request.
# Usage: window_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../support/kit.sh"

start_xvfb
start_game "$GAME"

wait_for_window 10000 geometry
geometry=$WINDOW_INFO
title=$("$XCLOSE" -prefix title Plumvane)
check_first_title "$title"
pass "a window titled \"$title\" appeared"

# Without a window manager there is no frame: the client area is the whole 900 x 520, centred.
client=$(echo "$geometry" | sed -n 's/^client //p')
[ "$client" = "510 280 900 520" ] ||
    fail "client area at x y width height = \"$client\", expected \"510 280 900 520\""
pass "client area 900 x 520 at (510, 280)"

# The caption shows the frame rate once the first second of frames has been measured.
wait_for_caption 3000
pass "caption \"$CAPTION\""

close_window 2000 "the game still runs 2 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE after the close request"
pass "the close request ended the game with exit code 0"
