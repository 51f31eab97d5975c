#!/usr/bin/env bash
# Compares the names that libsysport exports and that are ours (its prefixes
# ap, ut and fc in any case, its entry names, its free operators on its own
# types, and any internal helper) with the list kept beside the C header.
#   check_exports.sh <libsysport.so> <list>
set -euo pipefail
lib=$1
list=$2
entries='ccase|ncha|iochsl|accessc|g_system|ddate|timedp|nargq|argget|argsge|argsgi|get_argv|get_argc'
actual=$(nm -D --defined-only -C "$lib" | cut -d' ' -f3- |
  sed -E 's/^(vtable for |typeinfo for |typeinfo name for |VTT for |guard variable for )//' |
  grep -E -i "^((ap|ut|fc)|($entries)_?(\(|$)|operator.*[(, ](ap|ut)[A-Z]|sysport_detail::|\(anonymous namespace\))" |
  LC_ALL=C sort -u)
expected=$({ grep -v '^#' "$list" || true; } | sed '/^$/d' | LC_ALL=C sort -u)
if [ "$actual" != "$expected" ]; then
  echo "libsysport's exported interface differs from $list (< exported, > listed):"
  diff <(echo "$actual") <(echo "$expected") || true
  exit 1
fi
echo "libsysport exports the $(echo "$expected" | wc -l) listed names"
