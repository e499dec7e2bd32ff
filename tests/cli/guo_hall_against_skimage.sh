#!/bin/sh
# ostrelo-batch --method guo-hall against scikit-image's morphology.thin, pixel
# for pixel, on generated pictures and on the bmpsuite pictures thresholded by
# ostrelo-batch itself, each with a frame of background around it: thin
# treats what lies outside the picture as background, while the outermost
# rows and columns of an Ostrelo run never change.
# Skips (exit 77) where no Python with scikit-image is installed.
#
#   tests/cli/guo_hall_against_skimage.sh BATCH
set -eu
batch="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import numpy, skimage.morphology' 2>/dev/null; then
    exec "$python" "$here/tests/cli/against_peers.py" guo-hall "$batch" "$here"
  fi
done
echo "no Python with scikit-image: skipped"
exit 77
