#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in build-fuzz
# and runs each for the given number of seconds (default 60). Any finding
# fails the run; its input is kept in build-fuzz/findings/.
# A longer run: scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds="${1:-60}"
dir=build-fuzz

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPALETTE_FLAGS_FUZZ=ON -DPALETTE_FLAGS_BUILD_WINDOW=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target save_fuzzer batch_fuzzer

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/findings"
for target in save batch; do
  dict=palette.dict
  [ "$target" = batch ] && dict=batch.dict
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  echo "== ${target}_fuzzer for ${seconds} s"
  # New inputs go to the corpus in the build folder; the seeds stay as committed.
  "$dir/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="tests/fuzz/$dict" -artifact_prefix="$dir/findings/${target}-" -print_final_stats=1 \
    "$corpus" "tests/fuzz/seeds/$target"
done
