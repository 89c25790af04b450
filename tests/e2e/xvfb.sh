# Shared by the end-to-end scripts: a private Xvfb, the game as a child process, and cleanup.
# Source it after setting XCLOSE (the path of tools/xclose). Every helper either succeeds or
# ends the script through fail with a message saying what went wrong.

WORK=$(mktemp -d)
XVFB_PID=
GAME_PID=

cleanup() {
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill -KILL "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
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

# Starts Xvfb at 1920x1080x24 on the first free display from :90 and exports DISPLAY.
start_xvfb() {
    [ -x "$XCLOSE" ] || fail "the xclose tool is not at $XCLOSE"
    command -v Xvfb >/dev/null || fail "Xvfb is not installed (package xvfb)"
    n=90
    while [ "$n" -lt 190 ]; do
        n=$(unused_display "$n")
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        # Another test may have taken the number in the meantime: the lock file names the
        # server that owns the display.
        if "$XCLOSE" -display ":$n" -wait 10000 ping 2>/dev/null &&
            [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
            export DISPLAY=":$n"
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
        n=$((n + 1))
    done
    fail "no display number from :90 to :189 could be given to Xvfb"
}

# Runs the game in the background with the dummy audio driver; its output goes to $WORK.
start_game() {
    [ -x "$1" ] || fail "the game is not at $1"
    SDL_AUDIODRIVER=dummy "$@" >"$WORK/game.out" 2>"$WORK/game.err" &
    GAME_PID=$!
}

# Waits up to $1 milliseconds for the game to end; sets EXIT_CODE, or fails with $2 as the reason.
wait_for_exit() {
    deadline=$(($(date +%s%N) / 1000000 + $1))
    while [ "$(($(date +%s%N) / 1000000))" -lt "$deadline" ]; do
        state=$(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null)
        if [ -z "$state" ] || [ "$state" = Z ]; then
            wait "$GAME_PID"
            EXIT_CODE=$?
            GAME_PID=
            return 0
        fi
        sleep 0.05
    done
    fail "$2"
}
