#!/bin/sh
# The game's sound end to end: under Xvfb with SDL's disk audio driver the first five seconds
# (the round-start note and the music) are recorded and must not be silent; with an audio driver
# that cannot be opened the game still runs, counts its frames in the caption and exits with 0.
# Usage: game_audio_test.sh GAME XCLOSE
GAME=$1
XCLOSE=$2
. "$(dirname "$0")/../support/kit.sh"

[ -x "$GAME" ] || fail "the game is not at $GAME"
start_xvfb

# Runs the game with the given audio driver; its output goes to $WORK.
start_game_with_audio() {
    SDL_AUDIODRIVER=$1 SDL_DISKAUDIOFILE="$WORK/audio.raw" "$GAME" >"$WORK/game.out" \
        2>"$WORK/game.err" &
    GAME_PID=$!
    wait_for_window 10000 geometry
}

close_game() {
    close_window 5000 "the game still runs 5 s after the close request"
    [ "$EXIT_CODE" -eq 0 ] || fail "the game exited with code $EXIT_CODE"
}

# --- Recorded sound -----------------------------------------------------------------------
start_game_with_audio disk
sleep 5
close_game
[ -s "$WORK/audio.raw" ] || fail "no audio was recorded (is a General MIDI soundfont installed?)"
# Float stereo at 44.1 kHz: the peak, the RMS and the length in seconds.
measure=$(od -An -v -f "$WORK/audio.raw" | awk '
    { for (i = 1; i <= NF; i++) { x = $i + 0; if (x < 0) x = -x; if (x > peak) peak = x;
                                  sum += x * x; n++ } }
    END { if (n == 0) n = 1; printf "%.4f %.4f %.2f\n", peak, sqrt(sum / n), n / 88200 }')
# shellcheck disable=SC2086 # split into fields
set -- $measure
peak=$1 rms=$2 seconds=$3
echo "recorded $seconds s: peak $peak, RMS $rms"
# The disk driver writes at the pace the synthesiser keeps up with, which falls behind the clock
# on a loaded machine: ask for a good part of the five seconds, not all of it.
awk -v s="$seconds" 'BEGIN { exit !(s >= 2) }' || fail "only $seconds s of audio were recorded"
awk -v p="$peak" -v r="$rms" 'BEGIN { exit !(p > 0.05 && r > 0.005) }' ||
    fail "the recording is silent (peak $peak, RMS $rms)"
awk -v p="$peak" 'BEGIN { exit !(p <= 1) }' || fail "the recording clips (peak $peak)"
pass "five seconds of the game are not silent: peak $peak, RMS $rms"

# --- No audio device ----------------------------------------------------------------------
start_game_with_audio no-such-driver
wait_for_caption 5000
grep -q "without sound" "$WORK/game.err" || fail "the game did not say that it runs without sound"
close_game
pass "without an audio device the game runs silent (caption \"$CAPTION\") and exits with code 0"
