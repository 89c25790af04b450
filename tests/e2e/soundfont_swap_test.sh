#!/bin/sh
# The soundfont is held from start to end: the game plays a soundfont named by PLUMVANE_SOUNDFONT
# while it is flapped for 10 s, the file is replaced (renamed over, as a package upgrade does)
# and then removed; the game goes on playing and exits with 0 on the close request.
# Usage: soundfont_swap_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../support/kit.sh"
. "$(dirname "$0")/sound_helpers.sh"

source=$(own_soundfont "$GAME")
[ -r "$source" ] || fail "the game's own soundfont is missing: $source"
cp "$source" "$WORK/game.sf2"
PLUMVANE_SOUNDFONT="$WORK/game.sf2"
export PLUMVANE_SOUNDFONT

start_xvfb
start_recorded_game "$GAME"
flap_for 3
echo "not a soundfont" >"$WORK/new.sf2"
mv "$WORK/new.sf2" "$WORK/game.sf2"
flap_for 4
rm "$WORK/game.sf2"
flap_for 3
close_window 5000 "the game still runs 5 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE"
# SDL's disk driver announces itself; anything else on stderr is a complaint.
grep -v -e "SDL disk i/o audio driver" -e "Writing to file" "$WORK/game.err" >"$WORK/said"
[ ! -s "$WORK/said" ] || fail "the game wrote on stderr: $(cat "$WORK/said")"
pass "10 s of play with the soundfont replaced and removed, then exit code 0"

# shellcheck disable=SC2046 # split into fields
set -- $(measure_recording 0)
awk -v p="$1" 'BEGIN { exit !(p > 0.05 && p < 1) }' || fail "the recording's peak is $1"
pass "the recording ($3 s) is heard and below full scale: peak $1"
