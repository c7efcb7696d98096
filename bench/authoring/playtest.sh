#!/bin/sh
# Games per second of virnquest playtest, whole process, on the demo quest and on the quest of
# 32,767 rooms (whose games all run to the step limit), against the process that only indexes
# the quest and plays a single game as the baseline in the same run.
#
# Usage: bench/authoring/playtest.sh [build folder] [games on the demo] [games on the large quest]
#   build folder  default: build (targets virnquest, demo_quest, makequest)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
demoGames=${2:-1000}
largeGames=${3:-20}
virnquest="$build/authoring/virnquest"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/examples/demo/data.mdb" "$work/demo.mdb"
"$root/bench/largequest.sh" "$build/examples/demo/makequest" "$work/large.mdb"

# ms <command...>: "wall cpu" of one whole process in milliseconds; cpu is user plus system
# time, the steadier figure on a shared machine
ms() {
    /usr/bin/time -f '%e %U %S' -o "$work/usage" "$@" >/dev/null || [ $? -eq 1 ] ||
        { echo "$* failed" >&2; exit 1; }
    read -r wall user sys <"$work/usage"
    echo "$(echo "$wall * 1000" | bc) $(echo "($user + $sys) * 1000" | bc)"
}

for quest in demo large; do
    games=$demoGames
    [ $quest = large ] && games=$largeGames
    read -r oneWall oneCpu <<EOF2
$(ms "$virnquest" playtest --games 1 "$work/$quest.mdb")
EOF2
    read -r allWall allCpu <<EOF2
$(ms "$virnquest" playtest --games "$games" "$work/$quest.mdb")
EOF2
    steps=$("$virnquest" playtest --games "$games" --format=json "$work/$quest.mdb" |
        sed -n 's/.*"averageSteps": \([0-9.]*\).*/\1/p')
    printf '%-6s %5d games: wall %7.0f ms, cpu %7.0f ms; one game: wall %6.0f ms, cpu %6.0f ms\n' \
        "$quest" "$games" "$allWall" "$allCpu" "$oneWall" "$oneCpu"
    printf '       beyond the first game: %.1f games/s by wall time, %.1f by cpu time; %.1f steps a game\n' \
        "$(echo "($games - 1) * 1000 / ($allWall - $oneWall + 1)" | bc -l)" \
        "$(echo "($games - 1) * 1000 / ($allCpu - $oneCpu + 1)" | bc -l)" "$steps"
done
