#!/bin/sh
# ostrelo-batch --threshold otsu against scikit-image's threshold_otsu on grey
# pictures made here: the dark class must end at scikit-image's level, so the
# threshold is that level + 1 and the object exactly the pixels at or below it.
# Skips (exit 77) where no Python with scikit-image is installed.
#
#   tests/cli/otsu_against_skimage.sh BATCH
set -eu
batch="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
for python in python3 /usr/bin/python3; do
  if "$python" -c 'import numpy, skimage.filters' 2>/dev/null; then
    exec "$python" - "$batch" "$here" <<'EOF'
import json, os, subprocess, sys, tempfile
import numpy as np
from skimage.filters import threshold_otsu

batch, repository = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(repository, 'tools'))
from grey_bmp import write_grey_bmp


def read_bmp_pixels(path, width, height):
    data = open(path, 'rb').read()
    offset = int.from_bytes(data[10:14], 'little')
    stride = (width + 3) // 4 * 4
    rows = [data[offset + s * stride: offset + s * stride + width] for s in range(height)]
    return np.frombuffer(b''.join(reversed(rows)), dtype=np.uint8).reshape(height, width)


def humps(rng, shape, *centres):
    levels = np.concatenate([rng.normal(c, s, shape[0] * shape[1]) for c, s in centres])
    return np.clip(np.round(rng.choice(levels, shape[0] * shape[1])), 0, 255).astype(np.uint8).reshape(shape)


rng = np.random.default_rng(18)
pictures = {
    'two humps': humps(rng, (48, 64), (60, 15), (190, 20)),
    'three humps': humps(rng, (40, 40), (30, 5), (120, 10), (220, 8)),
    'close humps': humps(rng, (32, 80), (120, 6), (135, 6)),
    'noise': rng.integers(0, 256, (50, 50), dtype=np.uint8),
    'narrow range': rng.integers(100, 111, (20, 30), dtype=np.uint8),
    'two levels': np.where(rng.random((17, 23)) < 0.3, 40, 200).astype(np.uint8),
    'black and white': np.where(rng.random((9, 7)) < 0.5, 0, 255).astype(np.uint8),
    'gradient': np.tile(np.arange(0, 256, dtype=np.uint8), (8, 1)),
    'one level': np.full((5, 6), 77, dtype=np.uint8),
}

failures = 0
with tempfile.TemporaryDirectory() as folder:
    for name, image in pictures.items():
        height, width = image.shape
        source = os.path.join(folder, 'in.bmp')
        result = os.path.join(folder, 'out.bmp')
        write_grey_bmp(source, width, height, image.tobytes())
        run = subprocess.run([batch, '--method', 'none', '--threshold', 'otsu', '--stats', source, result],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(f'{name}: ostrelo-batch failed: {run.stderr}')
            failures += 1
            continue
        threshold = json.loads(run.stdout)['threshold']
        level = int(threshold_otsu(image))
        object_pixels = read_bmp_pixels(result, width, height) == 0
        expected_object = image <= level
        ok = threshold == min(level + 1, 255) and (object_pixels == expected_object).all()
        print(f'{name}: scikit-image {level}, ostrelo threshold {threshold}: {"ok" if ok else "DIFFERENT"}')
        failures += not ok
sys.exit(1 if failures else 0)
EOF
  fi
done
echo "no Python with numpy and scikit-image: skipped"
exit 77
