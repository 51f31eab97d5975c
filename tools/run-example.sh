#!/usr/bin/env bash
# Sets up a fresh machine with what the build needs (not what only the tests
# need), builds qvlBatch with what it loads, and post-processes the bundled
# example: the option file examples/mill3axis.qvopt and the ASCII CLDATA file
# examples/part.cut become the NC file build/example/part.tap.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
"$here/setup.sh"
# The tests stay out of the configuration, so their packages are not needed;
# tools/test.sh configures them in again.
QV_BUILD_TESTS=OFF "$here/build.sh" qvlBatchRuntime
build="${QV_BUILD_DIR:-$root/build}"
mkdir -p "$build/example"
"$build/stage/sys/exec/qvlBatch" "$root/examples/mill3axis.qvopt" "$root/examples/part.cut" \
  -t "$build/example/part.tap"
echo "NC file: $build/example/part.tap"
