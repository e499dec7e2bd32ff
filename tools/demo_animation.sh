#!/bin/bash
# The README's animation: ostrelo-batch runs Zhang-Suen on a small picture
# drawn here (a disk, a "T" and a bar) and writes docs/zhang-suen.gif.
#
#   bash tools/demo_animation.sh     # uses build/bin/ostrelo-batch
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
batch=${OSTRELO_BATCH:-$root/build/bin/ostrelo-batch}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 240x180 xc:white +antialias -fill black \
  -draw "circle 56,60 56,20" -draw "rectangle 16,132 222,158" \
  -draw "rectangle 112,20 222,44" -draw "rectangle 154,20 180,114" "$work/shapes.png"
"$batch" --method zhang-suen --animation "$root/docs/zhang-suen.gif" --fps 8 --stats \
  "$work/shapes.png" "$work/skeleton.bmp"
