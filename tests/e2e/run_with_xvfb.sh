#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb (1920x1080x24, no window manager) and
# returns its exit code. XCLOSE is exported for the command.
# Usage: run_with_xvfb.sh XCLOSE COMMAND [ARGUMENTS...]
XCLOSE=$1
shift
. "$(dirname "$0")/xvfb.sh"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export XCLOSE

start_xvfb
SDL_AUDIODRIVER=dummy "$@"
status=$?
exit "$status"
