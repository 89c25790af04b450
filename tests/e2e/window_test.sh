#!/bin/sh
# The game's window under Xvfb with no window manager: where it opens and how large, the frame
# counter in its caption, and a clean exit on the desktop's close request.
# Usage: window_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/xvfb.sh"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_xvfb
start_game "$GAME"

geometry=$("$XCLOSE" -prefix -wait 10000 geometry Plumvane) ||
    fail "no window with a title starting \"Plumvane\" appeared within 10 s"
title=$("$XCLOSE" -prefix title Plumvane)
case "$title" in
    "Plumvane" | "Plumvane FPS: "*) ;;
    *) fail "the window's first title is \"$title\", expected \"Plumvane\"" ;;
esac
pass "a window titled \"$title\" appeared"

# Without a window manager there is no frame: the client area is the whole 900 x 520, centred.
client=$(echo "$geometry" | sed -n 's/^client //p')
[ "$client" = "510 280 900 520" ] ||
    fail "client area at x y width height = \"$client\", expected \"510 280 900 520\""
pass "client area 900 x 520 at (510, 280)"

# The caption shows the frame rate once the first second of frames has been measured.
deadline=$(($(date +%s%N) / 1000000 + 3000))
while :; do
    title=$("$XCLOSE" -prefix title Plumvane) || fail "the window disappeared"
    if echo "$title" | grep -Eq '^Plumvane FPS: [0-9]+$'; then break; fi
    [ "$(($(date +%s%N) / 1000000))" -lt "$deadline" ] ||
        fail "after 3 s the caption reads \"$title\", expected \"Plumvane FPS: \" and a number"
    sleep 0.1
done
pass "caption \"$title\""

"$XCLOSE" -prefix close Plumvane || fail "could not send the close request"
wait_for_exit 2000 "the game still runs 2 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE after the close request"
pass "the close request ended the game with exit code 0"
