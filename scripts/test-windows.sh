#!/usr/bin/env bash
# Cross-builds the core, palette-flags-cli.exe and their tests for 64-bit
# Windows in build-windows/ (MinGW-w64, statically linked) and runs the tests,
# the command line's through the built .exe, under Wine, with one Wine
# server kept for the whole run and stopped at its end. A run that finds no
# test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The prefix the tests' emulator (cmake/wine-run.sh) runs them in, made
# before they start in parallel. Making it starts a server of its own.
export WINEPREFIX="$PWD/build-windows/wine-prefix"
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
bash cmake/wine-run.sh "$WINEPREFIX" cmd /c exit
"$wineserver" -k 2>/dev/null || true  # that one, or one an earlier run left behind
# One persistent server for the run: without it each test program could pay
# for starting one.
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# Wine's own services start with the first program and then stay.
bash cmake/wine-run.sh "$WINEPREFIX" cmd /c exit

ctest --preset windows --no-tests=error -j "$(nproc)" </dev/null
