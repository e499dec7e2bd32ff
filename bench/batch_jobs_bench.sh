#!/usr/bin/env bash
# Many files at once: the wall time of one ostrelo-batch call over COUNT
# pictures of SIZE x SIZE (grey disks and bars on white, made here) with -j 1
# and with -j 2, RUNS calls each, and the speed-up of the medians and of the
# fastest calls. Also checks that both give the same bytes, and prints each
# call's CPU time, peak memory and the machine's load, since other work on the
# cores skews the figures. Set TMPDIR to a tmpfs to leave disk waits out.
#
#   bench/batch_jobs_bench.sh [BATCH] [COUNT] [SIZE] [RUNS] [METHOD]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
batch="${1:-$here/build/bin/ostrelo-batch}"
count="${2:-200}"
size="${3:-512}"
runs="${4:-3}"
method="${5:-stentiford}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"

python3 - "$here/tools" "$work/photos" "$count" "$size" <<'EOF'
import random, sys
sys.path.insert(0, sys.argv[1])
from grey_bmp import write_grey_bmp
folder, count, size = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(18)
for n in range(count):
    pixels = bytearray(b'\xff' * size * size)
    for _ in range(rng.randint(4, 10)):  # disks
        cx, cy, r, level = rng.randrange(size), rng.randrange(size), rng.randint(size // 20, size // 5), rng.randint(0, 100)
        for y in range(max(0, cy - r), min(size, cy + r + 1)):
            half = int((r * r - (y - cy) ** 2) ** 0.5)
            left, right = max(0, cx - half), min(size, cx + half + 1)
            pixels[y * size + left:y * size + right] = bytes([level]) * (right - left)
    for _ in range(rng.randint(1, 4)):  # bars
        y, height, level = rng.randrange(size - 8), rng.randint(3, 12), rng.randint(0, 100)
        for row in range(y, min(size, y + height)):
            pixels[row * size:(row + 1) * size] = bytes([level]) * size
    write_grey_bmp('%s/p%04d.bmp' % (folder, n), size, size, bytes(pixels))
EOF

# One call: wall seconds, CPU seconds (user + system) and peak KiB.
timed() {
  local jobs="$1" out="$2"
  rm -rf "$out"
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$batch" --method "$method" --threshold 128 -j "$jobs" \
    --out-dir "$out" "$work"/photos/*.bmp 2>/dev/null
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$work/time"
}

pick() { sort -g | sed -n "$1p"; }

echo "$count pictures of ${size}x${size}, method $method, $runs runs each, -j 1 and -j 2 taking turns; $(nproc) cores"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A walls
for _ in $(seq "$runs"); do
  for jobs in 1 2; do
    read -r wall cpu rss < <(timed "$jobs" "$work/out-$jobs")
    walls[$jobs]+="$wall "
    echo "  -j $jobs: ${wall} s wall, ${cpu} s CPU, peak ${rss} KiB"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
diff -r "$work/out-1" "$work/out-2" >/dev/null && echo "-j 1 and -j 2 wrote the same bytes" || echo "OUTPUTS DIFFER"
# Other work on the cores only ever lengthens a call: the fastest call is the
# one it disturbed least, the median the typical one.
for which in median fastest; do
  line=$([ "$which" = median ] && echo $(((runs + 1) / 2)) || echo 1)
  one=$(tr ' ' '\n' <<<"${walls[1]}" | grep . | pick "$line")
  two=$(tr ' ' '\n' <<<"${walls[2]}" | grep . | pick "$line")
  printf -- '%-7s -j 1 %.2f s, -j 2 %.2f s, speed-up %.2f\n' "$which" "$one" "$two" "$(echo "$one / $two" | bc -l)"
done
