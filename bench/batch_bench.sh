#!/usr/bin/env bash
# Times every method of ostrelo-batch on one image: the median, over several
# runs, of the run's own seconds as --stats reports them (from the first Step
# to the end of the run, file I/O left out), with the run's publish count.
#
#   bench/batch_bench.sh [BATCH] [INPUT.bmp] [THRESHOLD] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
batch="${1:-$here/build/bin/ostrelo-batch}"
input="${2:-$here/tests/data/bmpsuite/g/pal8.bmp}"
threshold="${3:-100}"
runs="${4:-5}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

figure() {  # the number after "key": in a JSON line
  sed -n "s/.*\"$1\":\([-0-9.]*\).*/\1/p"
}

printf '%-16s %10s %12s\n' method publishes seconds
for method in stentiford zhang-suen axis-cityblock axis-chessboard axis-euclidean; do
  times=()
  for _ in $(seq "$runs"); do
    stats="$("$batch" --stats --method "$method" --threshold "$threshold" "$input" "$out/out.bmp")"
    times+=("$(figure seconds <<<"$stats")")
  done
  median="$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
  printf '%-16s %10s %12s\n' "$method" "$(figure publishes <<<"$stats")" "$median"
done
