# shellcheck shell=sh
# shellcheck disable=SC2034 # what it sets is read by the scripts that source it
# The kit every end-to-end script sources (and ./run): a scratch folder that is removed at the
# end, the one fail, a private Xvfb, the game as a child process, waits on its window and its
# caption, and cleanup. Scripts that drive the window set XCLOSE (the path of xclose,
# tests/support) before sourcing this. Every helper named wait_... or start_... either succeeds
# or ends the script through fail with a message saying what went wrong; the ones that ask
# (window_shows, caption_shows_rate, game_running) answer with their status.

# The game is to open its window on the private display, whatever desktop the test runs from.
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

WORK=$(mktemp -d)
XVFB_PID=
GAME_PID=

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Whether the game still runs: a process that has ended but is not yet waited for is a zombie.
game_running() {
    state=$(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ]
}

# Also runs under `set -e` (./run sources this file): a kill or wait of a process that has
# already ended fails, and must not end the cleanup before the display is stopped.
cleanup() {
    if [ -n "$GAME_PID" ]; then
        # SIGTERM ends the game cleanly; one that hangs is not left behind.
        if game_running; then
            kill -TERM "$GAME_PID" 2>/dev/null || true
            tries=0
            while game_running && [ "$tries" -lt 50 ]; do
                sleep 0.1
                tries=$((tries + 1))
            done
            kill -KILL "$GAME_PID" 2>/dev/null || true
        fi
        wait "$GAME_PID" 2>/dev/null || true
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A script may redefine this to leave more evidence (a screenshot, say) when it fails.
on_fail() {
    :
}

fail() {
    echo "FAIL: $*" >&2
    on_fail
    for log in "$WORK"/game.err "$WORK"/game.out; do
        if [ -s "$log" ]; then
            echo "--- $(basename "$log") ---" >&2
            cat "$log" >&2
        fi
    done
    exit 1
}

pass() {
    echo "ok: $*"
}

# A display number that no server uses, from $1 upward.
unused_display() {
    n=$1
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
        n=$((n + 1))
    done
    echo "$n"
}

# Starts Xvfb at 1920x1080x24 (arguments, where given, replace that screen) and exports DISPLAY.
# Xvfb picks a free display number itself (-displayfd), so tests running side by side never race
# for one.
start_xvfb() {
    [ -z "${XCLOSE+set}" ] || [ -x "$XCLOSE" ] || fail "the xclose tool is not at $XCLOSE"
    command -v Xvfb >/dev/null || fail "Xvfb is not installed (package xvfb)"
    [ "$#" -gt 0 ] || set -- -screen 0 1920x1080x24
    rm -f "$WORK/display"
    Xvfb -displayfd 3 "$@" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # The number is written once the server accepts connections.
    deadline=$(($(now_ms) + 10000))
    while [ ! -s "$WORK/display" ]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || [ "$(now_ms)" -ge "$deadline" ]; then
            fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
        fi
        sleep 0.05
    done
    DISPLAY=":$(tr -d '\n' <"$WORK/display")"
    export DISPLAY
}

# Stops the display start_xvfb started; the next start_xvfb starts another.
stop_xvfb() {
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# Runs the game in the background with the dummy audio driver; its output goes to $WORK.
start_game() {
    [ -x "$1" ] || fail "the game is not at $1"
    SDL_AUDIODRIVER=dummy "$@" >"$WORK/game.out" 2>"$WORK/game.err" &
    GAME_PID=$!
}

# Waits up to $1 milliseconds for the game to end; sets EXIT_CODE, or fails with $2 as the reason.
wait_for_exit() {
    deadline=$(($(now_ms) + $1))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        if ! game_running; then
            wait "$GAME_PID"
            # shellcheck disable=SC2034 # read by the scripts that source this file
            EXIT_CODE=$?
            GAME_PID=
            return 0
        fi
        sleep 0.05
    done
    fail "$2"
}

# Waits up to $1 milliseconds for a window whose title starts with "Plumvane"; what xclose says
# of it for $2 (geometry or title) is left in WINDOW_INFO.
wait_for_window() {
    # shellcheck disable=SC2034 # read by the scripts that source this file
    WINDOW_INFO=$("$XCLOSE" -prefix -wait "$1" "$2" Plumvane) ||
        fail "no window with a title starting \"Plumvane\" appeared within $(($1 / 1000)) s"
}

# Whether a window whose title starts with $2 (the game's, or its "Error" box) appears within $1
# milliseconds.
window_shows() {
    "$XCLOSE" -prefix -wait "$1" title "$2" >/dev/null 2>&1
}

# Fails unless $1, the title the window first showed, is "Plumvane" (or already the frame rate).
check_first_title() {
    case "$1" in
        "Plumvane" | "Plumvane FPS: "*) ;;
        *) fail "the window's first title is \"$1\", expected \"Plumvane\"" ;;
    esac
}

# Whether the caption shows the frame rate ("Plumvane FPS: " and a number) within $1
# milliseconds: the game plays. The caption last read is left in CAPTION; false at once when the
# game started by start_game has ended.
caption_shows_rate() {
    deadline=$(($(now_ms) + $1))
    while :; do
        CAPTION=$("$XCLOSE" -prefix title Plumvane 2>/dev/null)
        if echo "$CAPTION" | grep -Eq '^Plumvane FPS: [0-9]+$'; then return 0; fi
        [ -z "$GAME_PID" ] || game_running || return 1
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Waits up to $1 milliseconds for the caption to show the frame rate; it is left in CAPTION.
wait_for_caption() {
    caption_shows_rate "$1" || fail "after $(($1 / 1000)) s the caption reads" \
        "\"$CAPTION\", expected \"Plumvane FPS: \" and a number"
}

# Sends the desktop's close request to the game's window and waits up to $1 milliseconds for the
# game to end (EXIT_CODE); $2 is the reason to fail with if it does not.
close_window() {
    "$XCLOSE" -prefix close Plumvane || fail "could not send the close request"
    wait_for_exit "$1" "$2"
}
