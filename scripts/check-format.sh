#!/usr/bin/env bash
# Fails when a C++ file of the project is not in its clang-format style.
# With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-14 >/dev/null || bash scripts/install-deps.sh ci
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format-14 -i "${files[@]}"
else
  clang-format-14 --dry-run --Werror "${files[@]}"
  echo "Formatting: ${#files[@]} files as they should be."
fi
