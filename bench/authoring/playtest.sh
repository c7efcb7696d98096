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

now() { date +%s%N; }
# ms <command...>: wall time of one whole process in milliseconds
ms() {
    start=$(now)
    "$@" >/dev/null || [ $? -eq 1 ] || { echo "$* failed" >&2; exit 1; }
    echo $((($(now) - start) / 1000000))
}

for quest in demo large; do
    games=$demoGames
    [ $quest = large ] && games=$largeGames
    one=$(ms "$virnquest" playtest --games 1 "$work/$quest.mdb")
    all=$(ms "$virnquest" playtest --games "$games" "$work/$quest.mdb")
    steps=$("$virnquest" playtest --games "$games" --format=json "$work/$quest.mdb" |
        sed -n 's/.*"averageSteps": \([0-9.]*\).*/\1/p')
    rate=$(echo "($games - 1) * 1000 / ($all - $one)" | bc -l)
    printf '%-6s %5d games in %6d ms (one game: %5d ms); %8.1f games/s beyond the first; %.1f steps a game\n' \
        "$quest" "$games" "$all" "$one" "$rate" "$steps"
done
