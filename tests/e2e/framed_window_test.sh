#!/bin/sh
# Under a window manager that draws a frame, the game's 900 x 520 is the outer size, frame
# included, as on Windows: the frame sits centred and the client area is what is left inside.
# Usage: framed_window_test.sh GAME XCLOSE WINDOW-MANAGER
GAME=$1
XCLOSE=$2
WINDOW_MANAGER=$3
. "$(dirname "$0")/../support/kit.sh"

start_xvfb
"$WINDOW_MANAGER" >"$WORK/wm.log" 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2>/dev/null; wait "$WM_PID" 2>/dev/null; cleanup' EXIT
"$XCLOSE" -wait 10000 wm || fail "the window manager $WINDOW_MANAGER did not start within 10 s"
pass "window manager $(basename "$WINDOW_MANAGER") runs"

start_game "$GAME"
wait_for_window 10000 geometry
# The manager may place the frame a moment after the window appears.
deadline=$(($(now_ms) + 3000))
while :; do
    geometry=$("$XCLOSE" -prefix geometry Plumvane) || fail "the window disappeared"
    outer=$(echo "$geometry" | sed -n 's/^outer //p')
    [ "$outer" = "510 280 900 520" ] && break
    [ "$(now_ms)" -lt "$deadline" ] ||
        fail "frame at x y width height = \"$outer\", expected \"510 280 900 520\""
    sleep 0.1
done
client=$(echo "$geometry" | sed -n 's/^client //p')
# shellcheck disable=SC2086 # split into fields
set -- $client
[ "$3" -lt 900 ] && [ "$4" -lt 520 ] ||
    fail "client area ${3} x ${4} is not smaller than the 900 x 520 frame"
pass "frame 900 x 520 at (510, 280), client $3 x $4 inside it"

close_window 2000 "the game still runs 2 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE after the close request"
pass "the close request ended the game with exit code 0"
