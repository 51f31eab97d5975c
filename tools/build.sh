#!/usr/bin/env bash
# Configures and builds into ${QV_BUILD_DIR:-build}: every target, or only
# the targets named as arguments. QV_SANITIZE=ON adds AddressSanitizer and
# UndefinedBehaviorSanitizer; QV_BUILD_TESTS=OFF leaves the tests out.
# CMAKE_BUILD_PARALLEL_LEVEL caps the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_BUILD_DIR:-$root/build}"
# A new tree is made for Ninja where it is installed (it keeps the cores
# busier than make); a tree keeps the generator it was made with.
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
# ccache compiles, where it is installed, unless QV_CMAKE_ARGS names a
# launcher of its own.
launchers=()
if command -v ccache >/dev/null && [[ "${QV_CMAKE_ARGS:-}" != *_COMPILER_LAUNCHER=* ]]; then
  launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# QV_CMAKE_ARGS: further cache settings, split at spaces.
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" ${generator[@]+"${generator[@]}"} ${launchers[@]+"${launchers[@]}"} \
  -DCMAKE_BUILD_TYPE="${QV_BUILD_TYPE:-RelWithDebInfo}" -DQV_SANITIZE="${QV_SANITIZE:-OFF}" \
  -DQV_BUILD_TESTS="${QV_BUILD_TESTS:-ON}" ${QV_CMAKE_ARGS:-} >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${targets[@]+"${targets[@]}"}
