#!/usr/bin/env bash
# Cross-builds the core and its tests for 64-bit Windows in build-windows/
# (MinGW-w64, statically linked) and runs the tests under Wine, with one Wine
# server kept for the whole run and stopped at its end. A run that finds no
# test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The prefix the tests' emulator (cmake/wine-run.sh) runs them in.
export WINEPREFIX="$PWD/build-windows/wine-prefix"
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
mkdir -p "$WINEPREFIX"
# Persistent: without it each test program would start a server of its own.
# One left running in this prefix (an earlier run stopped hard) serves as well.
"$wineserver" -p 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# The prefix is made once, before the tests start in parallel.
bash cmake/wine-run.sh "$WINEPREFIX" cmd /c exit

ctest --preset windows --no-tests=error -j "$(nproc)" </dev/null
