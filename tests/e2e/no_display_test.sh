#!/bin/sh
# With no display to open, the game says why on standard error and exits with an error code:
# no crash, no hang, no headless fallback.
# Usage: no_display_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../support/kit.sh"

DISPLAY=":$(unused_display 199)"
export DISPLAY
start_game "$GAME"
wait_for_exit 10000 "the game still runs 10 s after start with DISPLAY=$DISPLAY served by nobody"
[ "$EXIT_CODE" -ne 0 ] || fail "the game exited with code 0 although it had no display"
[ "$EXIT_CODE" -lt 128 ] || fail "the game died of signal $((EXIT_CODE - 128)) instead of exiting"
pass "the game exited with code $EXIT_CODE"

prefix="Plumvane cannot open its window: "
first=$(head -n 1 "$WORK/game.err")
case "$first" in
    "$prefix"?*) ;;
    *) fail "standard error starts \"$first\", expected \"$prefix\" and a reason" ;;
esac
pass "standard error: $first"
