#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format (.clang-format) would write it.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2> /tmp/zorvane-format.$$; then
  grep -E '^[^ ].*(warning|error):' /tmp/zorvane-format.$$ | sed 's/: .*//' | sort -u | head -40
  rm -f /tmp/zorvane-format.$$
  echo "format: the files above differ from clang-format; run: clang-format -i \$(git ls-files '*.cpp' '*.h')"
  exit 1
fi
rm -f /tmp/zorvane-format.$$
echo "format: ${#files[@]} files as clang-format writes them"
