#!/bin/sh
# Games per second of virnquest playtest, whole process, on the demo quest and on the quest of
# 32,767 rooms (whose games all run to the step limit), against the process that only indexes
# the quest and plays a single game as the baseline in the same run. With a baseline build, the
# same is measured on it, on the same quest files, and the ratio of the two is printed.
#
# Usage: bench/authoring/playtest.sh [--baseline BUILD] [build folder] [games on the demo]
#                                    [games on the large quest]
#   build folder  default: build (targets virnquest, demo_quest, makequest); its makequest and
#                 demo quest make the quest files that both builds play
#   BUILD         an older build folder (target virnquest) to compare with
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
baseline=
if [ "${1:-}" = --baseline ]; then
    baseline=$(cd "${2:?the baseline build folder}" && pwd)
    shift 2
fi
build=$(cd "${1:-$root/build}" && pwd)
demoGames=${2:-10000}
largeGames=${3:-1000}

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

# measure <label> <build> <quest> <games>: prints the figures of one build on one quest; the
# games per second by cpu time go to $work/<label>.<quest>
measure() {
    virnquest="$2/authoring/virnquest"
    read -r oneWall oneCpu <<EOF2
$(ms "$virnquest" playtest --games 1 "$work/$3.mdb")
EOF2
    read -r allWall allCpu <<EOF2
$(ms "$virnquest" playtest --games "$4" "$work/$3.mdb")
EOF2
    steps=$("$virnquest" playtest --games "$4" --format=json "$work/$3.mdb" |
        sed -n 's/.*"averageSteps": \([0-9.]*\).*/\1/p')
    cpuRate=$(echo "($4 - 1) * 1000 / ($allCpu - $oneCpu + 1)" | bc -l)
    echo "$cpuRate" >"$work/$1.$3"
    printf '%-8s %-6s %5d games: wall %7.0f ms, cpu %7.0f ms; one game: wall %6.0f ms, cpu %6.0f ms\n' \
        "$1" "$3" "$4" "$allWall" "$allCpu" "$oneWall" "$oneCpu"
    printf '         beyond the first game: %.1f games/s by wall time, %.1f by cpu time; %.1f steps a game\n' \
        "$(echo "($4 - 1) * 1000 / ($allWall - $oneWall + 1)" | bc -l)" "$cpuRate" "$steps"
}

for quest in demo large; do
    games=$demoGames
    [ $quest = large ] && games=$largeGames
    [ -n "$baseline" ] && measure baseline "$baseline" $quest "$games"
    measure build "$build" $quest "$games"
    [ -n "$baseline" ] &&
        printf '         %s: %.1f times the games/s of the baseline by cpu time\n' $quest \
            "$(echo "$(cat "$work/build.$quest") / $(cat "$work/baseline.$quest")" | bc -l)"
done
exit 0
