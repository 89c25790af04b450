#!/bin/sh
# The page's mix beside the desktop's, in one run: the mix tool renders the desktop's from the
# soundfont the page serves and writes the MIDI it sent (--stream); web_mix.mjs plays that through
# the page's own synthesiser module and limiter, and through the desktop's (desktop_play), and
# compares.
#   run_mix.sh SOURCE_DIR MIX_TOOL DESKTOP_PLAY WORK_PREFIX
SOURCE=$1
MIX=$2
DESKTOP_PLAY=$3
WORK=$4
"$SOURCE/build-web" --no-setup >"$WORK.build.log" 2>&1 ||
    { cat "$WORK.build.log"; echo "FAIL: ./build-web failed"; exit 1; }
soundfont=
for file in "$SOURCE"/build-wasm/site/*.sf2 "$SOURCE"/build-wasm/site/*.sf3; do
    [ -f "$file" ] && soundfont=$file
done
[ -n "$soundfont" ] || { echo "SKIP: the page serves no soundfont"; exit 77; }
# The desktop's own figures are the mix test's to judge; here only its stream and loudness count.
rm -f "$WORK.json"
PLUMVANE_SOUNDFONT=$soundfont "$MIX" --stream "$WORK.json" >"$WORK.desktop.log" 2>&1
[ -s "$WORK.json" ] || { cat "$WORK.desktop.log"; echo "FAIL: the mix tool wrote no stream"; exit 1; }
exec node "$SOURCE/tests/web/web_mix.mjs" "$WORK.json" "$soundfont" \
    "$SOURCE/build-wasm/site/synth.js" "$DESKTOP_PLAY" "$WORK"
