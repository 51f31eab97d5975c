#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh" --tests
"$here/build.sh"
build="${QV_BUILD_DIR:-$here/../build}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
