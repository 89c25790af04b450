#!/bin/sh
# Five seconds of play of the real program under Valgrind's memcheck, on a private Xvfb, with a
# few key presses and clicks. Passes when no process of the run reports an error: no invalid
# read or write, no use of an undefined value, and nothing definitely lost. memcheck.supp beside
# this script holds the few suppressions, each for a driver or library and saying why.
#
#   tests/e2e/memcheck.sh PATH_TO_PLUMVANE
#
# Exit status 0 clean, 1 errors found or the run went wrong. Needs valgrind, Xvfb and xdotool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
game=${1:?usage: memcheck.sh PATH_TO_PLUMVANE}

# shellcheck source=../support/kit.sh
. "$here/../support/kit.sh"
on_fail() {
    for log in "$WORK"/valgrind.*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log") ---" >&2; cat "$log" >&2; }
    done
}
start_xvfb

# Mesa's llvmpipe on the main thread alone: under Valgrind its shaders take some seconds to
# compile, but then it draws several times faster than softpipe, and without its worker threads
# (which Valgrind runs one at a time anyway). The dummy audio driver still runs the synthesiser,
# so its calls are checked too.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy
started=$(date +%s)
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --keep-debuginfo=yes --num-callers=40 \
    --suppressions="$here/memcheck.supp" --log-file="$WORK/valgrind.%p.log" \
    "$game" >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!

window=$(timeout 300 xdotool search --sync --name '^Plumvane' 2>/dev/null | head -1)
[ -n "$window" ] || fail "the game showed no window within 300 s under Valgrind"
echo "window up after $(($(date +%s) - started)) s under Valgrind"
# The frame rate shows in the caption once a second of frames has passed: play starts then.
timeout 300 xdotool search --sync --name '^Plumvane FPS: ' >/dev/null 2>&1 ||
    fail "the game showed no frame rate within 300 s under Valgrind"
echo "frames flowing after $(($(date +%s) - started)) s: $(xdotool getwindowname "$window")"

# Five seconds of play: the pointer rests on the window, which therefore has the keyboard (no
# window manager: focus follows the pointer). Keys and clicks start rounds and flap.
xdotool mousemove --window "$window" 450 260 2>/dev/null
for key in space Up click Return space; do
    if [ "$key" = click ]; then xdotool click 1; else xdotool key "$key"; fi
    sleep 1
done

echo "caption after the keys: $(xdotool getwindowname "$window" 2>/dev/null)"

# SIGTERM ends the game as a close request would: its frame, then the orderly shut-down.
kill -TERM "$GAME_PID"
wait_for_exit 300000 "the game did not end within 300 s of SIGTERM"
status=$EXIT_CODE
echo "game ended with status $status after $(($(date +%s) - started)) s"

errors=0
for log in "$WORK"/valgrind.*.log; do
    summary=$(grep -E 'ERROR SUMMARY' "$log" | tail -1)
    [ -n "$summary" ] || fail "$(basename "$log") has no error summary"
    echo "$(basename "$log"): ${summary#==*== }"
    grep -q 'ERROR SUMMARY: 0 errors' "$log" || errors=1
done
[ "$errors" -eq 0 ] || fail "memcheck found errors"
[ "$status" -eq 0 ] || fail "the game ended with status $status"
pass "five seconds of play under memcheck, no errors"
