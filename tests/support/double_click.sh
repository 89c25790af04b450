# shellcheck shell=sh
# Shared by the window tests: checks that quick clicks each flap, double clicks included. Source
# it; DISPLAY must be set and fail, pass and now_ms defined (tests/support/kit.sh), and xdotool and
# ImageMagick's import installed.
#
# Seen from outside through the bird's height: a flap every half second holds it, faster climbs,
# slower sinks. Five clicks 300 ms apart, all on one spot, are a double click for every second one
# on Windows (the double-click time is 500 ms): if each click flaps the bird climbs to the top of
# the window; if only every other one does (a flap each 600 ms) it sinks below where it waited.

# check_quick_clicks_flap TITLE PPM_PROBE: the game's window is the one whose title starts with
# TITLE, waiting for a round; it is left playing.
check_quick_clicks_flap() {
    window=$(xdotool search --name "^$1" | head -n 1)
    [ -n "$window" ] || fail "no window titled \"$1...\" to click in"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The bird's yellow, and its height while it waits for the first flap (the window's middle).
    shot="${WORK:-/tmp}/double_click.ppm"
    bird_y() {
        import -window "$window" -depth 8 ppm:"$shot" 2>/dev/null ||
            fail "import could not photograph the window"
        # shellcheck disable=SC2046 # split into fields
        set -- $("$2" "$shot" 0 0 "$WIDTH" "$HEIGHT" 250 201 40 12)
        BIRD_COUNT=$1 BIRD_Y=$3
    }
    bird_y "$1" "$2"
    [ "$BIRD_COUNT" -gt 100 ] || fail "the bird is not on screen before the clicks"
    resting=$BIRD_Y
    # Away from the bird and the START text, in the window's lower right.
    xdotool mousemove --window "$window" $((WIDTH * 3 / 4)) $((HEIGHT * 3 / 4))
    sleep 0.3
    xdotool click --repeat 5 --delay 300 1
    sleep 0.15
    bird_y "$1" "$2"
    # The top of the world is inside the window; the bottom is not.
    if [ "$BIRD_COUNT" -le 50 ] || [ "$BIRD_Y" -gt $((resting - HEIGHT / 5)) ]; then
        fail "after five clicks 300 ms apart the bird is at y $BIRD_Y ($BIRD_COUNT pixels; it" \
            "waited at $resting): not every click flapped"
    fi
    pass "five clicks 300 ms apart lifted the bird from y $resting to $BIRD_Y (each one flapped)"
}
