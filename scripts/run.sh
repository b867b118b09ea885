#!/usr/bin/env bash
# Builds the program in build-run/, without the tests, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run -j "$(nproc)"
exec ./build-run/app/palette-flags
