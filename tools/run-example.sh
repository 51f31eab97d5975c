#!/usr/bin/env bash
# Sets up a fresh machine, builds, and post-processes the bundled example.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh"
echo "Built. The command-line post-processor is not part of the build yet."
