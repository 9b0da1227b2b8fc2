#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it (the repository's .clang-format);
# `make format` fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (scripts/setup.sh installs it)"; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted; run 'make format'"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
