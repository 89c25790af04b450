#!/bin/sh
# ./run on a machine with no display at all (neither DISPLAY nor WAYLAND_DISPLAY): it plays the
# game on a virtual display, saves a screenshot of it, exits 0, and leaves none of the processes
# it started (the game, the virtual display) running.
# Usage: run_headless_test.sh SOURCE_DIR
SOURCE=$(cd "$1" && pwd)
# shellcheck source=../support/kit.sh
. "$(dirname "$0")/../support/kit.sh"

on_fail() {
    if [ -s "$WORK/out" ]; then
        echo "--- ./run said ---" >&2
        cat "$WORK/out" >&2
    fi
}

shot=$SOURCE/build/screenshot.png
rm -f "$shot"
# In a session of its own, so that whatever it leaves behind can be found by the session's id.
# shellcheck disable=SC2016 # $$ and $@ are the inner shell's
setsid -w sh -c 'echo $$ >"$1"; shift; exec env -u DISPLAY -u WAYLAND_DISPLAY "$@"' \
    sh "$WORK/session" "$SOURCE/run" >"$WORK/out" 2>&1 </dev/null
status=$?
session=$(cat "$WORK/session")
left=$(ps -o pid=,args= -s "$session")
if [ -n "$left" ]; then
    ps -o pid= -s "$session" | xargs kill 2>/dev/null
fi
[ "$status" -eq 0 ] || fail "./run exited with status $status${left:+, and left running: $left}"
[ -z "$left" ] || fail "./run left these processes running: $left"
echo "ok: ./run exited 0, and nothing it started is still running"
grep -q "^Saved a screenshot of the game to build/screenshot.png" "$WORK/out" ||
    fail "./run did not say where it saved the screenshot"

[ -s "$shot" ] || fail "there is no screenshot at $shot"
# A picture of the game has its sky and the bird's yellow. (Counting colours is not enough: with
# START between blinks the waiting screen has only seven.)
colours=$(convert "$shot" -format '%c' histogram:info:-) ||
    fail "$shot is not a picture ImageMagick reads"
for colour in 4FBEFF FAC928; do
    echo "$colours" | grep -q "#$colour " || fail "the screenshot has no #$colour: the game is not on it"
done
echo "ok: the screenshot shows the game (the sky and the bird)"
