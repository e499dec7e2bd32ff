#!/bin/sh
# The GNU Parallel recipe of docs/batch.md on this machine only (the login ":"
# is the local one, no ssh): chunks of files, each run by one ostrelo-batch
# with --skip-existing. Every output must match a call of its own for that
# file, a file that fails must not stop the rest, and a second run of the
# recipe must leave every finished output alone. Skips (exit 77) without
# GNU Parallel.
#
#   tests/cli/parallel_recipe.sh BATCH
set -eu
batch="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
command -v parallel >/dev/null 2>&1 || { echo "GNU Parallel is not installed: skipped"; exit 77; }
python=python3
command -v "$python" >/dev/null 2>&1 || { echo "no python3 to write the pictures: skipped"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work"  # GNU Parallel keeps its own files under the home folder
mkdir -p "$work/photos" "$work/alone"

# Seven small grey pictures, one name with a space, and a file that is no picture.
"$python" - "$here/tools" "$work/photos" <<'EOF'
import random, sys
sys.path.insert(0, sys.argv[1])
from grey_bmp import write_grey_bmp
rng = random.Random(18)
for n in range(7):
    width, height = rng.randint(8, 40), rng.randint(8, 40)
    pixels = bytes(0 if rng.random() < 0.4 else rng.randint(100, 255) for _ in range(width * height))
    name = 'picture %d.bmp' % n if n == 3 else 'picture-%d.bmp' % n
    write_grey_bmp('%s/%s' % (sys.argv[2], name), width, height, pixels)
EOF
echo "not a picture" > "$work/photos/broken.bmp"

recipe() {
  # As in docs/batch.md, with the local login only.
  find photos -name '*.bmp' -print0 |
    parallel --will-cite -0 -n 3 -j 1 --sshlogin : --workdir "$work" \
      "$batch" --threshold otsu --stats --skip-existing --out-dir skeletons --
}

cd "$work"
status=0
recipe > first.jsonl 2> first.err || status=$?
[ "$status" -eq 1 ] || { echo "one chunk holds the broken file, so one job must fail, not $status"; cat first.err; exit 1; }
grep -q 'broken.bmp' first.err || { echo "the broken file is not named"; cat first.err; exit 1; }

for input in photos/*.bmp; do
  name="$(basename "$input" .bmp)"
  [ "$name" = broken ] && continue
  "$batch" --threshold otsu "$input" "alone/$name.bmp"
  cmp "alone/$name.bmp" "skeletons/$name.bmp" || { echo "$name differs from a call of its own"; exit 1; }
done
[ "$(grep -c '"status":"written"' first.jsonl)" -eq 7 ] || { echo "expected 7 written lines"; cat first.jsonl; exit 1; }

before="$(ls -l --time-style=full-iso skeletons)"
status=0
recipe > second.jsonl 2> second.err || status=$?
[ "$status" -eq 1 ] || { echo "the second run ended with $status"; exit 1; }
[ "$(grep -c '"status":"skipped"' second.jsonl)" -eq 7 ] || { echo "expected 7 skipped lines"; cat second.jsonl; exit 1; }
[ "$(ls -l --time-style=full-iso skeletons)" = "$before" ] || { echo "a finished output was touched"; exit 1; }
echo "GNU Parallel recipe: 7 files written, then all 7 left alone"
