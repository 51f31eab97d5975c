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
targets=(cldata_stream_fuzz program_model_fuzz optfile_fuzz)
corpora=("$root/pathinput/fuzz/corpus" "$root/engine/processing/processors/fuzz/corpus"
  "$root/engine/processing/optfile/fuzz/corpus")
# Built as tools/build.sh builds (Ninja for a new tree, ccache where it is
# installed); QV_CMAKE_ARGS: further cache settings, split at spaces.
CC=clang CXX=clang++ QV_BUILD_DIR="$build" QV_BUILD_TYPE=RelWithDebInfo QV_SANITIZE=ON \
  QV_CMAKE_ARGS="-DQV_FUZZ=ON -DQV_BUILD_BENCHMARKS=OFF ${QV_CMAKE_ARGS:-}" "$root/tools/build.sh" "${targets[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# As many targets at a time as there are cores, each on one; each run's
# log is shown when it ends.
running=()
failed=0
finish() {
  local pid="$1" target="$2"
  if ! wait "$pid"; then
    failed=1
    echo "fuzzing $target failed" >&2
  fi
  cat "$build/fuzz/$target.log"
}
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  found="$build/fuzz/$target"
  mkdir -p "$found" "$build/fuzz-config/$target"
  if [ "${#running[@]}" -ge "$(nproc)" ]; then
    finish "${running[0]%% *}" "${running[0]#* }"
    running=("${running[@]:1}")
  fi
  echo "fuzzing $target for $seconds s"
  (cd "$build" && QUORVEL_CONFIG_HOME="$build/fuzz-config/$target" \
    "$build/tests/$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 "$found" "${corpora[$i]}") \
    >"$build/fuzz/$target.log" 2>&1 &
  running+=("$! $target")
done
for run in "${running[@]}"; do finish "${run%% *}" "${run#* }"; done
exit "$failed"
