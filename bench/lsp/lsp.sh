#!/bin/sh
# Measures the language server against virnquest check on the demo quest, a quest of 3,000
# rooms and the quest of 32,767 rooms of bench/largequest.sh, each in its text form, with
# settleMs 0 (bench/lsp/lspdriver.py prints the ratios).
# Usage: bench/lsp/lsp.sh [build folder] [runs]
#   build folder  default: build (targets virnquest, makequest, demo_quest)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
virnquest="$build/authoring/virnquest"
makequest="$build/examples/demo/makequest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$build/examples/demo/data.mdb" "$work/demo.mdb"
"$root/bench/branchingquest.sh" "$makequest" "$work/rooms3000.mdb" >/dev/null
"$root/bench/largequest.sh" "$makequest" "$work/rooms32767.mdb" >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for quest in demo rooms3000 rooms32767; do
    "$virnquest" export -o "$work/$quest.yaml" "$work/$quest.mdb"
    # check reads the text form where it can, so that both read the same text.
    checked="$work/$quest.yaml"
    "$virnquest" check "$checked" >/dev/null 2>&1 || [ $? -eq 1 ] || checked="$work/$quest.mdb"
    echo "check reads $(basename "$checked")"
    python3 "$here/lspdriver.py" "$virnquest" "$work/$quest.yaml" "$checked" "$runs"
done
