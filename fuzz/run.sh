#!/usr/bin/env bash
# Builds the fuzz targets with clang, writes the seed files and fuzzes each
# target for the given number of seconds; any finding (crash, leak, timeout,
# oversized allocation) fails the script and leaves its input in build-fuzz/.
#
#   fuzz/run.sh [BMP-SECONDS [RUN-SECONDS]]     (defaults: 60 and 20)
set -euo pipefail
cd "$(dirname "$0")/.."

bmpSeconds=${1:-60}
runSeconds=${2:-20}
out=build-fuzz
cmake -S fuzz -B "$out" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -j"$(nproc)"
python3 fuzz/make_corpus.py "$out/seeds"

# One process each, so one core; limits: one second per input for the
# parser, 2 GB for any allocation or the whole process.
fuzz() {
  local target=$1 seconds=$2 timeout=$3
  mkdir -p "$out/corpus-$target"
  "$out/$target" -max_total_time="$seconds" -max_len=8192 -timeout="$timeout" \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/finding-$target-" "$out/corpus-$target" "$out/seeds"
}
fuzz parse_bmp_fuzzer "$bmpSeconds" 1
# A whole run of five methods on a loaded machine can take seconds under ASan.
fuzz whole_run_fuzzer "$runSeconds" 10
