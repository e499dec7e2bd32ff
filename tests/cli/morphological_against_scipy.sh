#!/bin/sh
# ostrelo-batch --method morphological against the union over k of E^k minus
# its opening, done with scipy.ndimage's erosion and opening by the 3x3
# square (the outside of the picture as background), pixel for pixel, on
# generated pictures and on the bmpsuite pictures thresholded by ostrelo-batch.
# Skips (exit 77) where no Python with SciPy is installed.
#
#   tests/cli/morphological_against_scipy.sh BATCH
set -eu
batch="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import numpy, scipy.ndimage' 2>/dev/null; then
    exec "$python" "$here/tests/cli/against_peers.py" morphological "$batch" "$here"
  fi
done
echo "no Python with SciPy: skipped"
exit 77
