#!/usr/bin/env bash
# Builds the engine's fuzz targets with clang, libFuzzer and both sanitizers
# (the README's fuzzing build) into ${QV_FUZZ_BUILD_DIR:-build-fuzz} and runs
# each for ${QV_FUZZ_SECONDS:-60} seconds on the repository's corpus, which
# stays as it is (new inputs go to a folder in the build tree). Any sanitizer
# report, crash or hang fails the script; the input that caused it is left in
# the build folder as crash-*, leak-* or timeout-*.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${QV_FUZZ_SECONDS:-60}"
"$root/tools/setup.sh" --fuzz
# QV_CMAKE_ARGS: further cache settings, split at spaces.
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_SANITIZE=ON \
  -DQV_BUILD_BENCHMARKS=OFF ${QV_CMAKE_ARGS:-} >/dev/null
targets=(cldata_stream_fuzz program_model_fuzz optfile_fuzz)
corpora=("$root/pathinput/fuzz/corpus" "$root/engine/processing/processors/fuzz/corpus"
  "$root/engine/processing/optfile/fuzz/corpus")
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  found="$build/fuzz/$target"
  mkdir -p "$found" "$build/fuzz-config/$target"
  echo "fuzzing $target for $seconds s"
  (cd "$build" && QUORVEL_CONFIG_HOME="$build/fuzz-config/$target" \
    "$build/tests/$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 "$found" "${corpora[$i]}")
done
