#!/usr/bin/env bash
# Builds and runs every test in build/. With --sanitize, in build-sanitize/
# with AddressSanitizer and UndefinedBehaviorSanitizer. A run that finds no
# test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test

preset=dev
if [ "${1:-}" = "--sanitize" ]; then
  preset=sanitize
  # The build runs the test programs too, to list their tests.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--sanitize]" >&2
  exit 2
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" --no-tests=error -j "$(nproc)" </dev/null
