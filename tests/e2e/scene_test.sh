#!/bin/sh
# shellcheck disable=SC2086 # the colours and probe results are lists of numbers, split into words
# The whole game on screen: the real program under a private Xvfb, played with one key press
# and watched through screenshots read pixel by pixel. Every wait polls for what should appear,
# with a generous deadline, so a slow machine makes the test slower but not wrong.
# Usage: scene_test.sh GAME PPM_PROBE SHOT_DIR
# The screenshots of the key moments are kept in SHOT_DIR as PNG files.
GAME=$1
PROBE=$2
SHOTS=$3
if [ -z "$GAME" ] || [ -z "$PROBE" ] || [ -z "$SHOTS" ]; then
    echo "usage: scene_test.sh GAME PPM_PROBE SHOT_DIR" >&2
    exit 2
fi
. "$(dirname "$0")/../support/kit.sh"

# The last screenshot is kept to show what the test saw.
on_fail() {
    if [ -s "$WORK/now.ppm" ]; then
        convert "$WORK/now.ppm" png:"$SHOTS/failed.png" 2>/dev/null &&
            echo "the last screenshot is $SHOTS/failed.png" >&2
    fi
}

mkdir -p "$SHOTS" || fail "cannot create $SHOTS"
rm -f "$SHOTS"/*.png

# ---- The game and its window -------------------------------------------------------------------

start_xvfb
start_game "$GAME"

WIN=
deadline=$(($(now_ms) + 20000))
while [ -z "$WIN" ]; do
    game_running || fail "the game ended before its window appeared"
    WIN=$(xdotool search --name '^Plumvane' 2>/dev/null | head -n 1)
    [ -n "$WIN" ] && break
    [ "$(now_ms)" -lt "$deadline" ] || fail "no window titled \"Plumvane\" appeared within 20 s"
    sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$WIN")"
W=$WIDTH
H=$HEIGHT
[ "$W" -gt 100 ] && [ "$H" -gt 100 ] || fail "the window is only $W x $H"
# Only what is on the screen can be photographed.
screen=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
set -- $screen
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + W)) -le "$1" ] && [ $((Y + H)) -le "$2" ] ||
    fail "the window lies at ($X, $Y), $W x $H, not wholly on the $1 x $2 screen"
CX=$((W / 2))
CY=$((H / 2))
pass "window $WIN, client area $W x $H at ($X, $Y)"

# ---- Screenshots and what is in them -----------------------------------------------------------

SKY="79 190 255 3"
YELLOW="250 201 40 12"
WHITE="255 255 255 24"
PIPE_GREENS="106 252 118 12 47 212 61 12"
# The burst's rays shade from pale yellow at their sides to orange at their tips. A bird that
# crashed at the bottom leaves its burst's centre below the window; what shows of the upper rays
# runs from orange to a yellow between the two.
BURST_ORANGE="250 160 50 12"
BURST_YELLOW="251 200 83 10"

# Photographs the window's client area into $WORK/now.ppm.
shoot() {
    game_running || fail "the game ended unexpectedly"
    import -window "$WIN" -depth 8 ppm:"$WORK/now.ppm" 2>"$WORK/import.log" ||
        fail "import could not photograph the window: $(cat "$WORK/import.log")"
}

# Keeps the last screenshot as $SHOTS/$1.png.
keep() {
    convert "$WORK/now.ppm" png:"$SHOTS/$1.png" || fail "cannot write $SHOTS/$1.png"
}

# probe X0 Y0 X1 Y1 COLOURS...: the pixels of the last screenshot in the box that match one of
# the colours, as COUNT, MEAN_X, MEAN_Y, MIN_X, MIN_Y, MAX_X, MAX_Y.
probe() {
    result=$("$PROBE" "$WORK/now.ppm" "$@") || fail "ppm_probe could not read the screenshot"
    set -- $result
    # shellcheck disable=SC2034 # all of the box, though no check reads MIN_Y and MAX_Y yet
    COUNT=$1 MEAN_X=$2 MEAN_Y=$3 MIN_X=$4 MIN_Y=$5 MAX_X=$6 MAX_Y=$7
}

# poll MS CHECK...: takes screenshots until CHECK succeeds on one, for at most MS milliseconds.
poll() {
    limit=$(($(now_ms) + $1))
    shift
    while :; do
        shoot
        "$@" && return 0
        [ "$(now_ms)" -lt "$limit" ] || return 1
        sleep 0.05
    done
}

# The word START, centred on the window, at some moment of its blinking.
start_shown() {
    probe $((CX - 150)) $((CY - 45)) $((CX + 150)) $((CY + 45)) $WHITE
    [ "$COUNT" -gt 150 ]
}
start_hidden() {
    probe $((CX - 150)) $((CY - 45)) $((CX + 150)) $((CY + 45)) $WHITE
    [ "$COUNT" -eq 0 ]
}
# White text along the top edge.
top_line() {
    probe $((CX - 300)) 0 $((CX + 300)) 50 $WHITE
    TOP_COUNT=$COUNT TOP_MIN_X=$MIN_X TOP_MAX_X=$MAX_X
}
sky_in_corners() {
    for corner in "0 0" "$((W - 6)) 0" "0 $((H - 6))" "$((W - 6)) $((H - 6))"; do
        set -- $corner
        probe "$1" "$2" $(($1 + 6)) $(($2 + 6)) $SKY
        [ "$COUNT" -eq 36 ] || return 1
    done
}

# ---- Between rounds: sky, bird, START ----------------------------------------------------------

poll 20000 sky_in_corners || fail "the corners never showed the sky colour RGB(79, 190, 255)"
pass "sky colour RGB(79, 190, 255) in all four corners"

probe 0 0 "$W" "$H" $YELLOW
[ "$COUNT" -gt 300 ] || fail "only $COUNT pixels of the bird's yellow are on screen"
[ "$MEAN_X" -lt $((CX - W / 6)) ] || fail "the bird's yellow is centred at x $MEAN_X, not left of the centre"
[ "$MEAN_Y" -gt $((CY - H / 8)) ] && [ "$MEAN_Y" -lt $((CY + H / 8)) ] ||
    fail "the waiting bird's yellow is at y $MEAN_Y, not at mid-height"
BIRD_START_Y=$MEAN_Y
pass "the yellow bird waits at ($MEAN_X, $MEAN_Y), left of the centre"

top_line
[ "$TOP_COUNT" -eq 0 ] || fail "before any round there is text at the top ($TOP_COUNT white pixels)"

poll 10000 start_shown || fail "the START prompt did not show within 10 s of blinking"
keep 1-waiting
pass "the START prompt blinks in the centre ($COUNT white pixels at its brightest seen)"

# ---- One key press starts the round ------------------------------------------------------------

playing() {
    top_line
    [ "$TOP_COUNT" -gt 150 ] && start_hidden
}
started=
for _ in 1 2 3; do
    xdotool key --window "$WIN" space
    if poll 4000 playing; then
        started=1
        break
    fi
done
[ -n "$started" ] || fail "after three presses of the space bar the round has not started"
keep 2-playing
score_centre=$(((TOP_MIN_X + TOP_MAX_X) / 2))
score_width=$((TOP_MAX_X - TOP_MIN_X))
[ "$score_centre" -gt $((CX - 20)) ] && [ "$score_centre" -lt $((CX + 20)) ] ||
    fail "the score line is centred at x $score_centre, not at the top centre $CX"
# "SCORE: 0" in the bold atlas is about 135 atlas pixels, 1.3 screen pixels each at 520 high.
[ "$score_width" -gt 100 ] && [ "$score_width" -lt 300 ] ||
    fail "the score line is $score_width pixels wide: not \"SCORE: 0\""
pass "the key press started the round: the score line at the top centre ($score_width px wide), no START"

# ---- With no more input: the pipes come, the bird drops and crashes ----------------------------

pipes_in_view() {
    probe 0 0 "$W" "$H" $PIPE_GREENS
    [ "$COUNT" -gt 500 ]
}
poll 10000 pipes_in_view || fail "no pipe came into view within 10 s of the start"
PIPE_FIRST_X=$MIN_X
[ "$PIPE_FIRST_X" -gt $((CX - W / 6)) ] ||
    fail "the first pipe was first seen at x $PIPE_FIRST_X, already close to the bird"
pass "the first pipe came into view, its left edge at x $PIPE_FIRST_X"

bird_dropped() {
    probe 0 0 "$W" "$H" $YELLOW
    [ "$COUNT" -lt 50 ] || [ "$MEAN_Y" -gt $((H * 3 / 4)) ]
}
poll 10000 bird_dropped || fail "the bird did not drop: its yellow is still at y $MEAN_Y"
pass "without input the bird dropped to the bottom (from y $BIRD_START_Y)"

pipes_moved_left() {
    pipes_in_view && [ "$MIN_X" -lt $((PIPE_FIRST_X - 20)) ]
}
poll 10000 pipes_moved_left || fail "the pipes did not move left from x $PIPE_FIRST_X"
pass "the pipes scroll to the left (left edge now at x $MIN_X)"

crash_burst() {
    probe 0 "$CY" "$CX" "$H" $BURST_ORANGE
    orange=$COUNT
    probe 0 "$CY" "$CX" "$H" $BURST_YELLOW
    yellow=$COUNT
    [ "$orange" -gt 15 ] && [ "$yellow" -gt 10 ]
}
poll 15000 crash_burst || fail "no orange and yellow crash burst appeared by the bird"
CRASH_SEEN=$(now_ms)
keep 3-crash
BURST_X=$MEAN_X
top_line
[ "$TOP_COUNT" -gt 150 ] || fail "the score line went away as soon as the bird crashed"
pass "the round ended in the crash burst ($orange orange and $yellow yellow pixels near x $BURST_X)"

# ---- The crash pause, then the next round waits -------------------------------------------------

round_reset() {
    top_line
    [ "$TOP_COUNT" -eq 0 ]
}
poll 15000 round_reset || fail "the score line was still there 15 s after the crash"
pause=$(($(now_ms) - CRASH_SEEN))
# The pause is two seconds; the burst was seen some time after the crash itself.
[ "$pause" -ge 1000 ] || fail "the round was reset only $pause ms after the crash was seen"
poll 10000 start_shown || fail "the START prompt did not come back after the crash pause"
keep 4-again
probe 0 "$CY" "$CX" "$H" $BURST_ORANGE
[ "$COUNT" -eq 0 ] || fail "the crash burst is still shown after the reset"
probe 0 0 "$W" "$H" $YELLOW
[ "$MEAN_Y" -gt $((CY - H / 8)) ] && [ "$MEAN_Y" -lt $((CY + H / 8)) ] ||
    fail "after the reset the bird is at y $MEAN_Y, not back at mid-height"
pass "about $pause ms after the crash was seen the round was reset: START is back, the bird waits"

# ---- A stall in play: the round goes on where it stopped ---------------------------------------

# The game is stopped for 30 s just after a round starts, as a suspended laptop or Ctrl-Z would
# stop it. On the resume the stall counts as a short pause: the same score (the same white
# pixels of the score line) and no crash, while flaps keep the bird up. The first pipe reaches
# the bird about 4 s of play after the start, so the watch ends well before that.
xdotool key --window "$WIN" space
pressed=$(now_ms)
poll 4000 playing || fail "the round did not start before the stall"
# Only the score in the middle: the HIGH SCORE at the left, and the bird's white eye once the flaps
# take it to the top, stay out of the count.
score_pixels() {
    probe $((CX - 150)) 0 $((CX + 150)) 50 $WHITE
    SCORE_NOW=$COUNT
}
score_pixels
SCORE_PIXELS=$SCORE_NOW
xdotool key --window "$WIN" space
kill -STOP "$GAME_PID"
played=$(($(now_ms) - pressed))
sleep "${STALL_SECONDS:-30}"
kill -CONT "$GAME_PID"
xdotool key --window "$WIN" space
resumed=$(now_ms)
watch=$((3000 - played))
[ "$watch" -gt 1500 ] && watch=1500
[ "$watch" -gt 300 ] || fail "the round took $played ms to show: no time left to watch it"
while [ $(($(now_ms) - resumed)) -lt "$watch" ]; do
    shoot
    if crash_burst; then
        keep 6-stall-crash
        fail "the bird crashed $(($(now_ms) - resumed)) ms after the stall"
    fi
    score_pixels
    [ "$SCORE_NOW" -eq "$SCORE_PIXELS" ] ||
        fail "the score changed over the stall ($SCORE_PIXELS white pixels, then $SCORE_NOW)"
    xdotool key --window "$WIN" space
done
pass "after ${STALL_SECONDS:-30} s stopped in play the round went on for $watch ms: the same score, no crash"

# Left alone, the bird falls and the round starts over.
poll 15000 round_reset || fail "the round after the stall did not end"
poll 10000 start_shown || fail "the START prompt did not come back after the stalled round"

# ---- A picture of the game in play -------------------------------------------------------------

# A flap every half second about holds the bird's height (up at 25, down at 100 per second).
xdotool key --window "$WIN" space
flaps_until=$(($(now_ms) + 2700))
while [ "$(now_ms)" -lt "$flaps_until" ]; do
    sleep 0.5
    xdotool key --window "$WIN" space
done
sleep 0.15
shoot
keep 5-play
pass "screenshots kept in $SHOTS"
