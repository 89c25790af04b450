# shellcheck shell=sh
# shellcheck disable=SC2034 # what it sets is read by the scripts that source it
# Shared by the end-to-end sound scripts, sourced after kit.sh: the game recorded through SDL's
# disk driver, flaps sent with xdotool, and the recording measured.

# The game's own soundfont, where the layer finds it beside the game ($1) in the build folder.
own_soundfont() {
    echo "$(dirname "$1")/share/plumvane/plumvane.sf2"
}

# Starts the game ($1) recording to $WORK/audio.raw (float stereo, 44.1 kHz) and waits for its
# window, whose id is left in WINDOW; the pointer rests on it, so it has the keyboard.
start_recorded_game() {
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" "$1" >"$WORK/game.out" \
        2>"$WORK/game.err" &
    GAME_PID=$!
    wait_for_window 10000 geometry
    WINDOW=$(xdotool search --name '^Plumvane' | head -1)
    [ -n "$WINDOW" ] || fail "xdotool does not see the game's window"
    xdotool mousemove --window "$WINDOW" 450 260
}

# Flaps about three times a second for $1 seconds.
flap_for() {
    end=$(($(now_ms) + $1 * 1000))
    while [ "$(now_ms)" -lt "$end" ]; do
        game_running || fail "the game ended while it was played"
        xdotool key space
        sleep 0.3
    done
}

# Peak of the recording, and the longest run below -60 dBFS (in ms) between the first sound and
# $1 seconds: "PEAK RUN_MS SECONDS_RECORDED".
measure_recording() {
    od -An -v -f -w8 "$WORK/audio.raw" | awk -v until="$1" '
        { a = $1 < 0 ? -$1 : $1; b = $2 < 0 ? -$2 : $2; x = a > b ? a : b
          if (x > peak) peak = x
          n++
          if (!heard) { if (x >= 0.001) heard = 1; next }
          if (n > until * 44100) next
          if (x < 0.001) { run++; if (run > longest) longest = run } else run = 0 }
        END { printf "%.4f %d %.1f\n", peak, longest * 1000 / 44100, n / 44100 }'
}
