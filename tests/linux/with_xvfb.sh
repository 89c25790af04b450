#!/bin/sh
# Runs a command on a private Xvfb and returns its exit code. Xvfb picks a free display number
# itself (-displayfd), so tests running side by side never race for one.
# Usage: with_xvfb.sh COMMAND [ARGUMENTS...]
set -u
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# The display number is written once the server accepts connections.
tries=0
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "with_xvfb.sh: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
DISPLAY=":$(tr -d '\n' <"$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
SDL_AUDIODRIVER=dummy "$@"
