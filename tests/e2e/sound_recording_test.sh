#!/bin/sh
# A minute of the game as a player hears it, recorded through SDL's disk driver: 30 s on the
# START screen, then 30 s of flapping (rounds, crashes, round starts) with a stall of 5 s in the
# middle (the game stopped and continued, as Ctrl-Z and fg do: every event that fell due goes out
# at once). No sample reaches full scale, and at rest the music never falls silent (below
# -60 dBFS) for more than 200 ms.
# Usage: sound_recording_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../support/kit.sh"
. "$(dirname "$0")/sound_helpers.sh"

[ -r "$(own_soundfont "$GAME")" ] || fail "the game's own soundfont is missing beside $GAME"
start_xvfb
start_recorded_game "$GAME"
sleep 30
flap_for 12
kill -STOP "$GAME_PID"
sleep 5
kill -CONT "$GAME_PID"
flap_for 13
close_window 5000 "the game still runs 5 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE"

# The disk driver keeps the pace the machine allows; the part at rest is the first 25 s of it.
# shellcheck disable=SC2046 # split into fields
set -- $(measure_recording 25)
peak=$1 longest=$2 seconds=$3
echo "recorded $seconds s: peak $peak, longest silence at rest $longest ms"
awk -v s="$seconds" 'BEGIN { exit !(s >= 40) }' || fail "only $seconds s were recorded"
awk -v p="$peak" 'BEGIN { exit !(p > 0.05 && p < 1) }' || fail "the peak is $peak"
[ "$longest" -le 200 ] || fail "at rest the music falls silent for $longest ms"
pass "a minute of the game: peak $peak, no silence at rest longer than $longest ms"
