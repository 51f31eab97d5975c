#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh" --tests
start=$SECONDS
"$here/build.sh"
echo "test.sh: the build took $((SECONDS - start)) s"
build="${QV_BUILD_DIR:-$here/../build}"
start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
echo "test.sh: the tests took $((SECONDS - start)) s"
