#!/usr/bin/env bash
# Lists the golden cases of tests/programs whose expected output (expected.nc,
# expected.err, a file under expected/) a commit between two commits changed
# while neither that commit nor a later one changed the note of the case (the
# `#` lines of its case.txt): the note may no longer say what the NC shows.
# Cases moved or merged on the way are followed commit by commit.
#
#   tools/golden-notes.sh <base> [<head>]     (head: HEAD)
#
# Prints each such case folder (as at head) with the commits that changed its
# output; exits 1 when it lists any, 0 when none.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: tools/golden-notes.sh <base> [<head>]" >&2
  exit 2
fi
base="$1"
head="${2:-HEAD}"
cd "$(dirname "$0")/.."
programs=tests/programs

# Every commit from base to head, oldest first, with what it did to the cases
# ("@<commit>", then "<status> <path> [<new path>]" lines).
changes="$(git log --reverse --no-merges -M --format='@%H' --name-status "$base..$head" -- "$programs")"

# Per commit: an output it changed marks its file (followed through later
# renames); a note it changed clears every marked file of its case.
pending="$(awk -F'\t' -v programs="$programs" '
  # Whether the note of a case.txt differs from what it was before the
  # commit (under its name before a rename).
  function note(revision, path,   cmd, line, text) {
    cmd = "git show \"" revision ":" path "\" 2>/dev/null"
    text = ""
    while ((cmd | getline line) > 0)
      if (line ~ /^#/) text = text line "\n"
    close(cmd)
    return text
  }
  function noteChanged(commit, before, after) { return note(commit "^", before) != note(commit, after) }
  function isOutput(path) { return path ~ /\/expected\.(nc|err)$/ || path ~ /\/expected\// }
  # A commit at a time: its renames, then the outputs it changed, then its notes.
  function settle(   i, p, folder) {
    for (i = 1; i <= n; i++)
      if (status[i] ~ /^R/) {
        for (p in marked) if (p == from[i]) { marked[to[i]] = marked[p]; delete marked[p] }
      }
    for (i = 1; i <= n; i++)
      if (status[i] != "R100" && isOutput(to[i])) marked[to[i]] = marked[to[i]] " " substr(commit, 1, 8)
    for (i = 1; i <= n; i++)
      if (to[i] ~ /\/case\.txt$/ && status[i] != "R100" && (status[i] ~ /^A/ || noteChanged(commit, from[i], to[i]))) {
        folder = substr(to[i], 1, length(to[i]) - length("/case.txt"))
        for (p in marked) if (index(p, folder "/") == 1) delete marked[p]
      }
    n = 0
  }
  /^@/ { settle(); commit = substr($0, 2); next }
  NF == 0 { next }
  { n++; status[n] = $1; from[n] = $2; to[n] = (NF > 2 ? $3 : $2) }
  END { settle(); for (p in marked) print p "\t" marked[p] }
' <<<"$changes")"

# Each marked file to its case folder at head: the nearest folder above it
# with a case.txt there.
declare -A commits=()
while IFS=$'\t' read -r path shas; do
  [ -n "$path" ] || continue
  dir="$(dirname "$path")"
  while [ "$dir" != "$programs" ] && [ "$dir" != "." ]; do
    if git cat-file -e "$head:$dir/case.txt" 2>/dev/null; then
      commits[$dir]="${commits[$dir]:-}$shas"
      break
    fi
    dir="$(dirname "$dir")"
  done
done <<<"$pending"

[ ${#commits[@]} -gt 0 ] || exit 0
for folder in $(printf '%s\n' "${!commits[@]}" | sort); do
  printf '%s\t%s\n' "$folder" "$(tr ' ' '\n' <<<"${commits[$folder]}" | grep . | sort -u | tr '\n' ' ' | sed 's/ $//')"
done
exit 1
