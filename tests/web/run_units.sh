#!/bin/sh
# The browser layer's JavaScript on Node: the GL subset, the MIDI output, the canvas's fit,
# the output limiter and the server.
# Exits 77 (skipped) where Node is missing.
command -v node >/dev/null || { echo "SKIP: node is not installed (tools/setup test installs it)"; exit 77; }
cd "$(dirname "$0")" && exec node --test gl_subset_test.mjs midi_synth_test.mjs page_test.mjs
