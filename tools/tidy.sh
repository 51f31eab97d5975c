#!/usr/bin/env bash
# Runs clang-tidy's chosen checks over the product sources of the engine
# (engine/processing, engine/foundation), the transformer (kinematics) and
# the translator (pathinput); tests, test helpers, benchmarks and fuzz
# targets left out; with the compile database of ${QV_BUILD_DIR:-build},
# which tools/build.sh writes. Fails on any finding; --fix applies the
# checks' own fixes instead (clang-apply-replacements, of clang-tools).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_BUILD_DIR:-$root/build}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; run tools/build.sh first" >&2
  exit 2
fi
# Flags are bool and modes enum class in this code: a number or a pointer
# standing for a truth value is a finding, except a pointer tested in a
# condition (`if (block)`).
# The others are cheap and find nothing today. (bugprone-parent-virtual-call
# is left out: corRegister skips corRegEnum's overrides on purpose.)
checks='-*,readability-implicit-bool-conversion,modernize-use-nullptr,modernize-use-override,misc-redundant-expression,readability-duplicate-include,readability-misleading-indentation,readability-redundant-control-flow,readability-redundant-smartptr-get,readability-redundant-string-cstr'
config='{CheckOptions: [{key: readability-implicit-bool-conversion.AllowPointerConditions, value: true}]}'
folders='engine/(processing|foundation|commands)|kinematics|pathinput'
mapfile -t files < <(cd "$root" && git ls-files 'engine/processing/*.cpp' 'engine/foundation/*.cpp' 'kinematics/*.cpp' \
  'pathinput/*.cpp' | grep -vE '(_test|_bench|_benchmark|_fuzz)\.cpp$|/testing/|/fuzz/|/benchmark/')
fixes=""
[ "${1:-}" = "--fix" ] && fixes="$(mktemp -d)"
log="$(mktemp)"
trap 'rm -f "$log"; [ -z "$fixes" ] || rm -rf "$fixes"' EXIT
# The compile database holds GCC's flags: a warning option only GCC knows
# (-Wno-restrict) is no finding. One clang-tidy per file, in parallel; with
# --fix each writes its fixes apart and they are applied once at the end (a
# header's fix only once).
cd "$root"
printf '%s\n' "${files[@]}" | xargs -P "${QV_TIDY_JOBS:-$(nproc)}" -I{} sh -c '
  clang-tidy -p "$1" --quiet --checks="$2" --config="$3" --warnings-as-errors="*" --extra-arg=-Wno-unknown-warning-option \
    --header-filter="($6)/" ${4:+--export-fixes="$4/$(echo "$5" | tr / _).yaml"} \
    "$5" 2>/dev/null || echo "tidy-failed: $5"' _ "$build" "$checks" "$config" "$fixes" {} "$folders" >"$log"
if [ -n "$fixes" ]; then
  clang-apply-replacements "$fixes"
  echo "tidy: fixes applied; run again to check"
  exit 0
fi
findings="$(grep -E ': (error|warning): ' "$log" | sort -u || true)"
if [ -n "$findings" ]; then
  printf '%s\n' "$findings"
  echo "tidy: $(printf '%s\n' "$findings" | grep -c .) findings in engine, kinematics and pathinput" >&2
  exit 1
fi
# A run that failed without a diagnostic (a crash, a missing compiler flag).
if grep -q '^tidy-failed: ' "$log"; then
  grep '^tidy-failed: ' "$log" >&2
  exit 1
fi
echo "tidy: clean (${#files[@]} files)"
