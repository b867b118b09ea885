#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALETTE_FLAGS_BUILD_TESTS=OFF >/dev/null
cmake --build build --target palette-flags -j "$(nproc)"
exec ./build/app/palette-flags
