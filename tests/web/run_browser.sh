#!/bin/sh
# Builds the page (./build-web) and runs one of the browser tests on it.
#   run_browser.sh SOURCE_DIR TEST SHOT_DIR [ENGINE...]
# TEST: browser_test.mjs (headless Chromium) or release_test.mjs (the engines named, or all).
SOURCE=$1
TEST=$2
SHOTS=$3
shift 3
"$SOURCE/build-web" --no-setup >"$SHOTS.build.log" 2>&1 ||
    { cat "$SHOTS.build.log"; echo "FAIL: ./build-web failed"; exit 1; }
exec node "$SOURCE/tests/web/$TEST" "$SOURCE/build-wasm" "$SHOTS" "$@"
