#!/bin/sh
# Times virnquest export and import of the quest of 32,767 rooms as whole processes, against
# sqlite3's own dump of the same file and the load of that dump as the floor; with peak memory.
# The runs are taken in turns; the ratios are of the medians.
#
# Usage: bench/authoring/textform.sh [build folder] [runs]
#   build folder  default: build (targets virnquest, makequest); needs the sqlite3 program
#   runs          default: 5
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-5}
virnquest="$build/authoring/virnquest"

. "$root/bench/timing.sh"
"$root/bench/largequest.sh" "$build/examples/demo/makequest" "$work/large.mdb"

# run <label> <command...>: one whole process; its wall time (µs), processor time (user and
# system, ms) and peak memory (KiB) appended. On a shared machine the processor time is the
# steadier figure.
run() {
    label=$1
    shift
    start=$(now)
    /usr/bin/time -f '%U %S %M' -o "$work/usage" "$@" || { echo "$* failed" >&2; exit 1; }
    echo $((($(now) - start) / 1000)) >>"$work/$label.times"
    read -r user sys rss <"$work/usage"
    echo "($user + $sys) * 1000" | bc -l >>"$work/$label.cpu"
    echo "$rss" >>"$work/$label.rss"
}

for _ in $(seq "$runs"); do
    rm -f "$work/dump.sql" "$work/load.mdb" "$work/large.yaml" "$work/back.mdb"
    run dump sh -c "sqlite3 '$work/large.mdb' .dump >'$work/dump.sql'"
    run load sh -c "sqlite3 '$work/load.mdb' <'$work/dump.sql'"
    run export "$virnquest" export "$work/large.mdb" -o "$work/large.yaml"
    run import "$virnquest" import "$work/large.yaml" -o "$work/back.mdb"
done
cmp "$work/dump.sql" "$(sqlite3 "$work/back.mdb" .dump >"$work/back.sql" && echo "$work/back.sql")" \
    || { echo "the imported quest differs from the original" >&2; exit 1; }

median() { # of a file of numbers
    sort -n "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
echo "32,767 rooms, $runs runs each; text $(wc -c <"$work/large.yaml") bytes, dump $(wc -c <"$work/dump.sql") bytes"
for pair in "export dump" "import load"; do
    set -- $pair
    ours=$(median "$work/$1.times")
    floor=$(median "$work/$2.times")
    ourCpu=$(median "$work/$1.cpu")
    floorCpu=$(median "$work/$2.cpu")
    printf '%-7s wall %8.1f ms  cpu %7.0f ms  peak %6d KiB | sqlite3 %-5s wall %7.1f ms  cpu %5.0f ms  peak %5d KiB | ratio wall %.1f, cpu %.1f\n' \
        "$1" "$(echo "$ours / 1000" | bc -l)" "$ourCpu" "$(median "$work/$1.rss")" "$2" \
        "$(echo "$floor / 1000" | bc -l)" "$floorCpu" "$(median "$work/$2.rss")" \
        "$(echo "$ours / $floor" | bc -l)" "$(echo "$ourCpu / ($floorCpu + 0.5)" | bc -l)"
done
