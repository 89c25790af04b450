#!/bin/sh
# The fault suite: the real game against what an ordinary but hostile desktop throws at it, each
# case under a private Xvfb. Every case says what it must give (exit code, a line on stderr, the
# window playing on) and also must not crash, hang past a few seconds or leave a process behind
# (the game runs in a session of its own, which must be empty once it has ended). Prints one
# table row a case as it runs (case | expected | got | result) and fails if any case failed.
# Usage: fault_suite.sh GAME XCLOSE GL_TEXTURE_LIMIT_LIBRARY
GAME=$1
XCLOSE=$2
TEXTURE_LIMIT=$3
# shellcheck source=../support/kit.sh
. "$(dirname "$0")/../support/kit.sh"

[ -x "$GAME" ] || fail "the game is not at $GAME"
[ -f "$TEXTURE_LIMIT" ] || fail "the texture-limit library is not at $TEXTURE_LIMIT"
FAILED=0
# Counted wherever it stands in a line, so that a copy behind a prefix counts too.
WINDOW_REASON="Plumvane cannot open its window: "

# ---- Running the game --------------------------------------------------------------------------

# run_game [ENV ARGUMENTS...]: starts the game with those changes to its environment (VAR=VALUE,
# -u VAR) in a session of its own (setsid runs it in place, so GAME_PID is also the session's id);
# OUT and ERR name its stdout and stderr.
run_game() {
    setsid env SDL_AUDIODRIVER=dummy env "$@" "$GAME" >"${OUT:-$WORK/game.out}" \
        2>"${ERR:-$WORK/game.err}" </dev/null &
    GAME_PID=$!
}

# Waits up to $1 ms for the game to end: CODE is its exit code, or "running" if it did not end.
# Whatever still lives in its session by then is killed and named in LEFT.
finish() {
    deadline=$(($(now_ms) + $1))
    while game_running && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.05; done
    if game_running; then
        CODE=running
        kill -KILL "$GAME_PID" 2>/dev/null
    fi
    wait "$GAME_PID" 2>/dev/null
    status=$?
    [ "$CODE" = running ] || CODE=$status
    LEFT=$(pgrep -s "$GAME_PID" | tr '\n' ' ')
    [ -z "$LEFT" ] || pkill -KILL -s "$GAME_PID"
    GAME_PID=
}

# How many lines of $2 match the pattern $1.
lines() {
    grep -Ec "$1" "$2"
}

crashed() {
    case "$CODE" in running) return 1 ;; esac
    [ "$CODE" -ge 128 ] || grep -Eq 'Segmentation|Aborted|AddressSanitizer|core dumped' "$ERR"
}

# ---- The table ---------------------------------------------------------------------------------

echo "| case | expected | got | result |"
echo "|---|---|---|---|"

# row NAME EXPECTED CASE [ARGUMENTS...]: runs the function CASE with the arguments, which sets
# GOT and returns 0 for a pass, adds what every case must give (no crash, no hang, no process
# left behind) and prints the row.
row() {
    name=$1 expected=$2 check=$3
    shift 3
    OUT=$WORK/game.out ERR=$WORK/game.err CODE='' LEFT='' GOT=''
    : >"$OUT"
    : >"$ERR"
    if "$check" "$@"; then result=pass; else result=FAIL; fi
    if [ "$CODE" = running ]; then
        GOT="$GOT; still running after the deadline" result=FAIL
    elif [ -n "$CODE" ] && crashed; then
        if [ "$CODE" -ge 128 ]; then
            GOT="$GOT; killed by signal $((CODE - 128))" result=FAIL
        else
            GOT="$GOT; crashed: $(tail -n 1 "$ERR")" result=FAIL
        fi
    fi
    [ -z "$LEFT" ] || GOT="$GOT; left behind: $LEFT" result=FAIL
    case "$result" in
        FAIL)
            FAILED=$((FAILED + 1))
            [ ! -s "$ERR" ] || GOT="$GOT; stderr: $(head -n 3 "$ERR" | tr '\n' ' ')"
            ;;
    esac
    echo "| $name | $expected | $GOT | $result |"
}

skip() {
    echo "| $1 | $2 | skipped: $3 | skipped |"
}

# A window titled Plumvane whose caption shows the frame rate, closed by the desktop's close
# request within 3 s with exit code 0; $1 (if given) a line stderr must hold once.
plays_then_closes() {
    if ! caption_shows_rate 15000; then
        finish 0
        GOT="never played (exit $CODE)"
        return 1
    fi
    "$XCLOSE" -prefix close Plumvane
    finish 3000
    GOT="played; closed with exit $CODE"
    [ "$CODE" = 0 ] || return 1
    [ -z "$1" ] && return 0
    n=$(lines "$1" "$ERR")
    GOT="$GOT; notice line x$n"
    [ "$n" -eq 1 ]
}

# Exits with $1 within 3 s, saying the window's reason once on stderr.
ends_with_reason() {
    finish 3000
    n=$(lines "$WINDOW_REASON" "$ERR")
    GOT="exit $CODE; reason line x$n"
    [ "$CODE" = "$1" ] && [ "$n" -eq 1 ]
}

# ---- Cases without a display -------------------------------------------------------------------

case_no_display() {
    run_game -u DISPLAY -u WAYLAND_DISPLAY
    ends_with_reason 1
}
row "no display (DISPLAY unset)" "exit 1, reason once on stderr" case_no_display

case_unserved_display() {
    run_game DISPLAY=":$(unused_display 199)"
    ends_with_reason 1
}
row "a display nobody serves" "exit 1, reason once on stderr" case_unserved_display

# The reader of stderr has gone; the reason cannot be written, but it must not kill the game.
closed_pipe() {
    rm -f "$WORK/pipe"
    mkfifo "$WORK/pipe"
    # Opening blocks until both ends are open; the reader then leaves at once.
    : <"$WORK/pipe" &
}

case_stderr_closed_no_display() {
    closed_pipe
    ERR=$WORK/pipe run_game -u DISPLAY -u WAYLAND_DISPLAY
    ERR=$WORK/game.err
    finish 3000
    GOT="exit $CODE"
    [ "$CODE" = 1 ]
}
row "stderr a closed pipe, no display" "exit 1, not killed by SIGPIPE (141)" \
    case_stderr_closed_no_display

# ---- Cases on an ordinary screen ---------------------------------------------------------------

start_xvfb

printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' \
    '<fontconfig></fontconfig>' >"$WORK/no_fonts.conf"
case_no_fonts() {
    run_game FONTCONFIG_FILE="$WORK/no_fonts.conf"
    plays_then_closes 'no usable font found for "Arial"'
}
row "no fonts at all (empty fontconfig)" "plays without text, font notice once, close: exit 0" \
    case_no_fonts

# FreeType and fontconfig are loaded by the game while it needs them: files under their names
# that are no libraries, found first, stand for a machine where they cannot be loaded.
mkdir -p "$WORK/broken_libraries"
for library in libfreetype.so.6 libfontconfig.so.1; do
    echo 'not a library' >"$WORK/broken_libraries/$library"
done
case_unloadable_libraries() {
    run_game LD_LIBRARY_PATH="$WORK/broken_libraries"
    plays_then_closes 'cannot load FreeType and fontconfig'
}
row "FreeType and fontconfig that cannot be loaded" \
    "plays without text, font notice once, close: exit 0" case_unloadable_libraries

# FluidSynth too is loaded by the game, once its first frame is on screen.
mkdir -p "$WORK/broken_synthesiser"
echo 'not a library' >"$WORK/broken_synthesiser/libfluidsynth.so.3"
case_unloadable_synthesiser() {
    run_game LD_LIBRARY_PATH="$WORK/broken_synthesiser"
    plays_then_closes "runs without sound: the synthesiser's library cannot be loaded"
}
row "FluidSynth that cannot be loaded" "plays silent, notice once, close: exit 0" \
    case_unloadable_synthesiser

SYMBOL_FONT=$(fc-list -f '%{family[0]}\n' :charset=2200 2>/dev/null | grep -i symbol | head -n 1)
cat >"$WORK/symbol_arial.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>Arial</string></test>
    <edit name="family" mode="assign" binding="strong"><string>$SYMBOL_FONT</string></edit>
  </match>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
EOF
case_symbol_arial() {
    resolved=$(FONTCONFIG_FILE="$WORK/symbol_arial.conf" fc-match -f '%{family[0]}' Arial)
    run_game FONTCONFIG_FILE="$WORK/symbol_arial.conf"
    plays_then_closes
    status=$?
    GOT="Arial is $resolved; $GOT"
    return $status
}
if [ -n "$SYMBOL_FONT" ]; then
    row "\"Arial\" mapped to a symbol font" "plays, close: exit 0" case_symbol_arial
else
    skip "\"Arial\" mapped to a symbol font" "plays, close: exit 0" "no symbol font installed"
fi

# The soundfonts are hidden in a mount namespace of the game's own: an empty tmpfs over
# /usr/share/sounds and over the game's own share/plumvane beside it, with $1 (if given) written
# there as the game's own soundfont (or as the system's default where the game has none).
SOUNDS=/usr/share/sounds
OWN_SOUNDS=$(dirname "$GAME")/share/plumvane
run_game_without_soundfont() {
    # shellcheck disable=SC2016 # expanded by the inner shell
    setsid unshare -m sh -c '
        mount -t tmpfs none "$1" || exit 99
        if [ -d "$2" ]; then
            mount -t tmpfs none "$2" || exit 99
            written="$2/plumvane.sf2"
        else
            mkdir -p "$1/sf2" && written="$1/sf2/default-GM.sf2"
        fi
        if [ -n "$3" ]; then printf "%s" "$3" >"$written"; fi
        shift 3
        exec env SDL_AUDIODRIVER=dummy "$@"' sh "$SOUNDS" "$OWN_SOUNDS" "$1" "$GAME" \
        >"$OUT" 2>"$ERR" </dev/null &
    GAME_PID=$!
}
can_unshare() {
    [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null
}

case_no_soundfont() {
    run_game_without_soundfont ""
    plays_then_closes "runs without sound: no General MIDI soundfont found"
}
case_bad_soundfont() {
    run_game_without_soundfont "this is not a soundfont"
    plays_then_closes "runs without sound: .*is not a soundfont"
}
if can_unshare; then
    row "no soundfont" "plays silent, notice once, close: exit 0" case_no_soundfont
    row "a soundfont that is not one" "plays silent, notice once, close: exit 0" \
        case_bad_soundfont
else
    why="hiding $SOUNDS needs root and a mount namespace (unshare -m)"
    skip "no soundfont" "plays silent, notice once, close: exit 0" "$why"
    skip "a soundfont that is not one" "plays silent, notice once, close: exit 0" "$why"
fi

case_no_audio_driver() {
    run_game SDL_AUDIODRIVER=nonesuch
    plays_then_closes "runs without sound: no audio driver"
}
row "an audio driver that cannot open" "plays silent, notice once, close: exit 0" \
    case_no_audio_driver

# The soundfont shortened in place while it plays (as a copy over it does): the game has read it
# whole at the start, and plays on from memory.
case_soundfont_shortened() {
    cp "$OWN_SOUNDS/plumvane.sf2" "$WORK/shortened.sf2" || { GOT="no soundfont to copy"; return 1; }
    run_game PLUMVANE_SOUNDFONT="$WORK/shortened.sf2"
    caption_shows_rate 15000 || { finish 0; GOT="never played (exit $CODE)"; return 1; }
    sleep 1
    truncate -s -1 "$WORK/shortened.sf2"
    sleep 5
    plays_then_closes
}
row "the soundfont shortened in place while playing" "plays on for 5 s, close: exit 0" \
    case_soundfont_shortened

case_stderr_closed_playing() {
    closed_pipe
    ERR=$WORK/pipe run_game SDL_AUDIODRIVER=nonesuch
    ERR=$WORK/game.err
    plays_then_closes
}
row "stderr a closed pipe while the sound notice is written" \
    "plays (not killed by SIGPIPE), close: exit 0" case_stderr_closed_playing

# A GL error as the first font atlas is built: a driver whose textures are at most 256 a side.
gl_error() {
    run_game LD_PRELOAD="$TEXTURE_LIMIT" GL_TEXTURE_LIMIT=256
}
# The "Error" box comes up within 10 s and closes on the desktop's close request; the game then
# ends within 3 s with exit code 103.
box_then_103() {
    if ! window_shows 10000 Error; then
        finish 0
        GOT="no \"Error\" box (exit $CODE)"
        return 1
    fi
    "$XCLOSE" close Error
    finish 3000
    GOT="box shown and closed; exit $CODE"
    [ "$CODE" = 103 ]
}

case_gl_error() {
    gl_error
    box_then_103 || return 1
    out=$(grep -c '^GL Error: 1281' "$OUT")
    err=$(lines '^Runtime error 103: OpenGL error 1281' "$ERR")
    GOT="$GOT; GL Error lines on stdout x$out; summary on stderr x$err"
    [ "$out" -eq 1 ] && [ "$err" -eq 1 ]
}
row "a GL error at start-up (textures at most 256 a side)" \
    "\"GL Error: 1281\" on stdout, summary on stderr, \"Error\" box; closed: exit 103" case_gl_error

case_stdout_closed_gl_error() {
    closed_pipe
    OUT=$WORK/pipe gl_error
    OUT=$WORK/game.out
    box_then_103
}
row "stdout a closed pipe, GL error at start-up" "\"Error\" box, closed: exit 103 (not 141)" \
    case_stdout_closed_gl_error

case_sigterm_gl_box() {
    gl_error
    window_shows 10000 Error || { finish 0; GOT="no \"Error\" box (exit $CODE)"; return 1; }
    kill -TERM "$GAME_PID"
    finish 3000
    GOT="exit $CODE"
    [ "$CODE" = 103 ]
}
row "SIGTERM while the GL error box is up" "box gone, exit 103 within 3 s" case_sigterm_gl_box

# $1: the signal.
case_signal_playing() {
    run_game
    caption_shows_rate 15000 || { finish 0; GOT="never played (exit $CODE)"; return 1; }
    kill -"$1" "$GAME_PID"
    finish 2000
    GOT="exit $CODE"
    [ "$CODE" = 0 ]
}
for signal in INT TERM HUP; do
    row "SIG$signal while playing" "exit 0 within 2 s" case_signal_playing "$signal"
done

case_key_flood() {
    run_game
    caption_shows_rate 15000 || { finish 0; GOT="never played (exit $CODE)"; return 1; }
    window=$(xdotool search --name '^Plumvane' | head -n 1)
    xdotool windowfocus --sync "$window" 2>/dev/null
    started=$(now_ms)
    xdotool key --delay 1 --repeat 2000 space 2>/dev/null
    took=$(($(now_ms) - started))
    plays_then_closes
    status=$?
    GOT="2000 keys in $took ms; $GOT"
    return $status
}
case_resize() {
    run_game
    caption_shows_rate 15000 || { finish 0; GOT="never played (exit $CODE)"; return 1; }
    window=$(xdotool search --name '^Plumvane' | head -n 1)
    xdotool windowsize --sync "$window" 1 1 2>/dev/null
    sleep 0.5
    small=$("$XCLOSE" -prefix geometry Plumvane | sed -n 's/^client [0-9-]* [0-9-]* //p')
    xdotool windowsize --sync "$window" 900 520 2>/dev/null
    sleep 0.5
    back=$("$XCLOSE" -prefix geometry Plumvane | sed -n 's/^client [0-9-]* [0-9-]* //p')
    plays_then_closes
    status=$?
    GOT="client $small, then $back; $GOT"
    [ "$small" = "1 1" ] && [ "$back" = "900 520" ] && return $status
    return 1
}
if command -v xdotool >/dev/null; then
    row "2,000 keys in a few seconds" "still plays, close: exit 0" case_key_flood
    row "window resized to 1x1 and back" "still plays, close: exit 0" case_resize
else
    skip "2,000 keys in a few seconds" "still plays, close: exit 0" "xdotool is not installed"
    skip "window resized to 1x1 and back" "still plays, close: exit 0" "xdotool is not installed"
fi

stop_xvfb

# ---- Cases on other screens --------------------------------------------------------------------

start_xvfb -screen 0 640x480x24
case_small_screen() {
    run_game
    plays_then_closes
}
row "a 640x480 screen" "plays, close: exit 0" case_small_screen
stop_xvfb

# A display without GLX: the window cannot be made and the box saying so comes up.
start_xvfb -extension GLX -screen 0 1920x1080x24
case_box_closed() {
    run_game
    window_shows 10000 Plumvane || { finish 0; GOT="no box (exit $CODE)"; return 1; }
    "$XCLOSE" close Plumvane
    ends_with_reason 1
}
row "a display without GLX, box closed" "exit 1, reason once on stderr" case_box_closed
# $1: the signal.
case_signal_box() {
    run_game
    window_shows 10000 Plumvane || { finish 0; GOT="no box (exit $CODE)"; return 1; }
    kill -"$1" "$GAME_PID"
    ends_with_reason 1 || return 1
    if "$XCLOSE" -prefix title Plumvane >/dev/null 2>&1; then
        GOT="$GOT; the box is still on screen"
        return 1
    fi
    GOT="$GOT; box gone"
}
for signal in INT TERM HUP; do
    row "SIG$signal while the no-GLX box is up" "box gone, exit 1 within 3 s" \
        case_signal_box "$signal"
done
stop_xvfb

start_xvfb
case_x_killed() {
    run_game
    caption_shows_rate 15000 || { finish 0; GOT="never played (exit $CODE)"; return 1; }
    stop_xvfb
    finish 3000
    GOT="exit $CODE: $(grep -m 1 -i 'X connection\|X server\|display' "$ERR")"
    [ "$CODE" != running ] && [ "$CODE" -ne 0 ] && [ "$CODE" -lt 128 ]
}
row "the X server killed while playing" "ends within 3 s with an error code, no crash" \
    case_x_killed

echo
if [ "$FAILED" -ne 0 ]; then
    echo "$FAILED case(s) failed" >&2
    exit 1
fi
echo "every case passed"
