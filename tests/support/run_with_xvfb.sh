#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb (1920x1080x24, no window manager) and the
# dummy audio driver, and returns its exit code. XCLOSE, where the environment sets it, is
# checked and passed on to the command.
# Usage: run_with_xvfb.sh COMMAND [ARGUMENTS...]
. "$(dirname "$0")/kit.sh"

start_xvfb
SDL_AUDIODRIVER=dummy "$@"
status=$?
exit "$status"
