"""Runs ostrelo-batch with one method on many pictures and compares each
result, pixel for pixel, with what a peer library computes on the same
object; the two shell scripts beside it call it.

    against_peers.py guo-hall|morphological BATCH REPOSITORY
"""
import glob
import os
import subprocess
import sys
import tempfile

import numpy as np

method, batch, repository = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, os.path.join(repository, 'tools'))
from grey_bmp import read_bmp_indices, write_grey_bmp  # noqa: E402


def peer(obj):
    if method == 'guo-hall':
        from skimage.morphology import thin
        return thin(obj)
    from scipy import ndimage
    square = np.ones((3, 3), dtype=bool)
    skeleton = np.zeros_like(obj)
    eroded = obj.copy()
    while eroded.any():
        skeleton |= eroded & ~ndimage.binary_opening(eroded, square)
        eroded = ndimage.binary_erosion(eroded, square)
    return skeleton


def run_batch(args):
    run = subprocess.run([batch] + args, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f'ostrelo-batch {" ".join(args)} failed: {run.stderr}')


def write_object(path, obj):
    height, width = obj.shape
    write_grey_bmp(path, width, height, np.where(obj, 0, 255).astype(np.uint8).tobytes())


def read_object(path):
    return np.array([list(row) for row in read_bmp_indices(path)], dtype=np.uint8) == 0


def framed(obj):
    return np.pad(obj, 1) if method == 'guo-hall' else obj


rng = np.random.default_rng(27)


def blobs(shape, count, largest):
    obj = np.zeros(shape, dtype=bool)
    rows, cols = np.indices(shape)
    for _ in range(count):
        r, c = rng.integers(0, shape[0]), rng.integers(0, shape[1])
        radius = rng.integers(1, largest)
        obj |= (rows - r) ** 2 + (cols - c) ** 2 <= radius ** 2
    return obj


pictures = {
    'noise sparse': rng.random((40, 50)) < 0.3,
    'noise dense': rng.random((64, 48)) < 0.7,
    'blobs': blobs((90, 120), 12, 20),
    'blobs with holes': blobs((100, 100), 6, 30) & ~blobs((100, 100), 20, 5),
    'bars': np.kron(rng.random((6, 8)) < 0.5, np.ones((9, 7), dtype=bool)),
    'one pixel': np.pad(np.ones((1, 1), dtype=bool), 3),
    'empty': np.zeros((5, 7), dtype=bool),
    'full': np.ones((6, 9), dtype=bool),
}

failures = 0
with tempfile.TemporaryDirectory() as folder:
    source = os.path.join(folder, 'in.bmp')
    result = os.path.join(folder, 'out.bmp')
    for picture in sorted(glob.glob(os.path.join(repository, 'tests/data/bmpsuite/g/*.bmp'))):
        try:
            run_batch(['--method', 'none', picture, source])
        except RuntimeError:
            continue  # a picture the batch refuses has nothing to compare
        pictures['bmpsuite ' + os.path.basename(picture)] = read_object(source)
    for name, obj in pictures.items():
        obj = framed(obj)
        write_object(source, obj)
        run_batch(['--method', method, source, result])
        ours = read_object(result)
        theirs = peer(obj)
        if ours.shape != theirs.shape or not (ours == theirs).all():
            wrong = np.argwhere(ours != theirs)
            print(f'{name}: {len(wrong)} pixels differ, the first at (row, column) {tuple(wrong[0])}')
            failures += 1
print(f'{len(pictures)} pictures, {failures} differ')
sys.exit(1 if failures else 0)
