#!/bin/sh
# Times virnquest check and map as whole processes on the demo quest, on a quest of 3,000 rooms
# and on the quest of 32,767 rooms of bench/largequest.sh, with the peak memory of each, and
# compares check on 32,767 rooms with the player's start-up on the same file (startup_player
# of bench/startup, which quits at its first paint).
#
# Usage: bench/authoring/authoring.sh [build folder] [runs] [map runs]
#   build folder  default: build (targets virnquest, makequest, demo_quest, startup_player)
#   runs          default: 10 (check and the player's start-up)
#   map runs      default: 3 (map draws every room, and takes longest on the large quests);
#                 0 leaves map out
# Needs: /usr/bin/time (Debian package time) for the peak memory.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-10}
mapruns=${3:-3}
quest="$build/authoring/virnquest"
player="$build/bench/startup/startup_player"
makequest="$build/examples/demo/makequest"

. "$root/bench/timing.sh"
export QT_QPA_PLATFORM=offscreen

mkdir "$work/demo" "$work/rooms3000" "$work/rooms32767"
cp "$build/examples/demo/data.mdb" "$work/demo/"
"$root/bench/branchingquest.sh" "$makequest" "$work/rooms3000/data.mdb"
"$root/bench/largequest.sh" "$makequest" "$work/rooms32767/data.mdb"

timed_ok=1 # check's status 1 is a finding

for kind in demo rooms3000 rooms32767; do # warm the page cache
    (cd "$work/$kind" && "$quest" check >/dev/null 2>&1) || true
done
for _ in $(seq "$runs"); do # taken in turns, so that a busy moment hits all alike
    [ -x "$player" ] && timed player "$work/rooms32767" "$player"
    for kind in demo rooms3000 rooms32767; do
        timed "check-$kind" "$work/$kind" "$quest" check
    done
done
for _ in $(seq "$mapruns"); do
    for kind in demo rooms3000 rooms32767; do
        timed "map-$kind" "$work/$kind" "$quest" map -o "$work/$kind/map.svg"
    done
done

echo "whole processes: check $runs runs, map $mapruns runs; milliseconds, peak memory in MB"
if [ -x "$player" ]; then
    read -r base mean <<STATS
$(stats player)
STATS
    printf '%-34s median %9s  mean %9s  peak %6s\n' "player start-up, 32,767 rooms" \
        "$base" "$mean" "$(peak "$work/rooms32767" "$player")"
fi
commands=check
[ "$mapruns" -gt 0 ] && commands="check map"
for command in $commands; do
    for kind in demo rooms3000 rooms32767; do
        read -r median mean <<STATS
$(stats "$command-$kind")
STATS
        args=$command
        [ "$command" = map ] && args="map -o $work/$kind/map.svg"
        # shellcheck disable=SC2086
        line=$(printf '%-34s median %9s  mean %9s  peak %6s' "$command, $kind" "$median" \
            "$mean" "$(peak "$work/$kind" "$quest" $args)")
        if [ -x "$player" ] && [ "$kind" = rooms32767 ] && [ "$command" = check ]; then
            line="$line  ratio to the player $(awk -v c="$median" -v p="$base" \
                'BEGIN { printf "%.2f", c / p }') (target 2.00)"
        fi
        echo "$line"
    done
done
