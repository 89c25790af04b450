#!/bin/sh
# Builds the page (./build-web) and plays it in headless Chromium.
#   run_browser.sh SOURCE_DIR SHOT_DIR
# Exits 77 (skipped) where Emscripten, Chromium or Node is missing.
SOURCE=$1
SHOTS=$2
for tool in emcc chromium node npm; do
    command -v "$tool" >/dev/null ||
        { echo "SKIP: $tool is not installed (tools/setup test installs it)"; exit 77; }
done
"$SOURCE/build-web" >"$SHOTS.build.log" 2>&1 ||
    { cat "$SHOTS.build.log"; echo "FAIL: ./build-web failed"; exit 1; }
exec node "$SOURCE/tests/web/browser_test.mjs" "$SOURCE/build-wasm" "$SHOTS"
