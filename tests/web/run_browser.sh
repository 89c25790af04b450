#!/bin/sh
# Builds the page (./build-web) and plays it in headless Chromium.
#   run_browser.sh SOURCE_DIR SHOT_DIR
SOURCE=$1
SHOTS=$2
"$SOURCE/build-web" >"$SHOTS.build.log" 2>&1 ||
    { cat "$SHOTS.build.log"; echo "FAIL: ./build-web failed"; exit 1; }
exec node "$SOURCE/tests/web/browser_test.mjs" "$SOURCE/build-wasm" "$SHOTS"
