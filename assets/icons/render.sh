#!/usr/bin/env bash
# Renders the icon files from the two drawings: the PNG sizes desktops use (the Linux window icon
# is png/plumvane-64.png, embedded at build time), the Windows .ico and the installer's picture. The outputs are
# committed, so building needs none of the tools this uses: rsvg-convert (librsvg2-bin) and
# icotool (icoutils), convert (imagemagick). Run it after changing either drawing.
set -euo pipefail
cd "$(dirname "$0")"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sizes=(16 24 32 48 64 128 256)
mkdir -p png
for size in "${sizes[@]}"; do
  # Below 32 pixels the full drawing blurs into a smudge; those sizes have their own.
  drawing=plumvane.svg
  [ "$size" -lt 32 ] && drawing=plumvane-small.svg
  rsvg-convert -w "$size" -h "$size" "$drawing" -o "png/plumvane-$size.png"
done

# The installer's welcome and finish pages: the bird on the game's sky, 164 x 314 pixels, as the
# 24-bit bitmap NSIS wants.
rsvg-convert -w 128 -h 128 plumvane.svg -o "$tmp/bird.png"
convert -size 164x314 'xc:rgb(79,190,255)' "$tmp/bird.png" -gravity center -geometry +0-40 \
  -composite -type TrueColor -define bmp:format=bmp3 BMP3:installer.bmp

# The 256-pixel image goes in as PNG, as Windows expects at that size; the rest as bitmaps.
bitmaps=()
for size in "${sizes[@]}"; do
  [ "$size" -lt 256 ] && bitmaps+=("png/plumvane-$size.png")
done
icotool -c -o plumvane.ico "${bitmaps[@]}" -r png/plumvane-256.png

# The web app's icons: the two sizes installers ask for, and a maskable one, which a phone crops
# to its own shape: the sky fills the whole square and the bird keeps to the middle 80 %.
for size in 192 512; do
  rsvg-convert -w "$size" -h "$size" plumvane.svg -o "png/plumvane-$size.png"
done
sed -e 's|<rect x="8" y="8" width="240" height="240" rx="52" ry="52"|<rect width="256" height="256"|' \
    -e 's|translate(130 132) scale(60 -60)|translate(130 130) scale(44 -44)|' plumvane.svg |
  rsvg-convert -w 512 -h 512 -o png/plumvane-maskable-512.png

echo "Rendered png/, plumvane.ico and installer.bmp"
