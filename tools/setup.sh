#!/usr/bin/env bash
# Installs the Debian packages the build needs; with --tests also what the
# tests need and the locale they use; with --fuzz also what the tests need
# and the clang build of the fuzz targets (tools/fuzz.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lists=("$here/packages.txt")
tests=0
case "${1:-}" in
  --tests)
    tests=1
    lists+=("$here/packages-test.txt")
    ;;
  --fuzz)
    tests=1
    lists+=("$here/packages-test.txt" "$here/packages-fuzz.txt")
    ;;
esac
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
mapfile -t packages < <(cat "${lists[@]}" | grep -v '^#' | sed '/^$/d')
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo_cmd apt-get update
  $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
# A comma-decimal locale, so tests can prove that numbers ignore LC_NUMERIC.
if [ "$tests" -eq 1 ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo_cmd localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
