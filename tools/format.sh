#!/usr/bin/env bash
# Formats our C and C++ sources by .clang-format; with --check changes
# nothing and fails, naming them, where files differ from it (CI runs the
# check; `clang-format --dry-run FILE` shows where).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" != "--check" ]; then
  printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 50 clang-format -i
  exit 0
fi
# Each finding names its file first ("path:line:col: error: ...").
differing="$(printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 50 clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*clang-format-violations.*/\1/p' | sort -u)"
if [ -n "$differing" ]; then
  printf '%s\n' "$differing"
  echo "format: $(printf '%s\n' "$differing" | grep -c .) files differ from .clang-format; tools/format.sh formats them" >&2
  exit 1
fi
echo "format: clean (${#files[@]} files)"
