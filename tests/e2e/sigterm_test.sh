#!/bin/sh
# SIGTERM ends the game as the close box does: a clean exit with code 0.
# Usage: sigterm_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../support/kit.sh"

start_xvfb
start_game "$GAME"
wait_for_window 10000 geometry
pass "the game's window is up"

kill -TERM "$GAME_PID"
wait_for_exit 2000 "the game still runs 2 s after SIGTERM"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE after SIGTERM"
pass "SIGTERM ended the game with exit code 0"
