#!/bin/sh
# Times the player's start-up to its first room shown against a Qt program that only shows an
# empty window: whole processes, several runs of each, taken in turns. The player starts on the
# demo quest and on a quest of 32,767 rooms. For reference, a Qt window with one line of text
# shows what Qt's font set-up adds to any window that shows text. All programs are built from
# firstpaint.cpp and quit at the first paint of their window; the ratios are of the medians.
#
# Usage: bench/startup/startup.sh [build folder] [runs] [platform]
#   build folder  default: build (targets startup_player, startup_emptywindow,
#                 startup_textwindow, demo_quest)
#   runs          default: 20
#   platform      offscreen (default) or xcb; xcb runs on a virtual X server (Xvfb)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-20}
platform=${3:-offscreen}
player="$build/bench/startup/startup_player"
empty="$build/bench/startup/startup_emptywindow"
text="$build/bench/startup/startup_textwindow"

. "$root/tools/xvfb.sh"
qt_platform "$platform" "$0" "$@"
. "$root/bench/timing.sh"

mkdir "$work/demo" "$work/large" "$work/empty"
cp "$build/examples/demo/data.mdb" "$work/demo/"
"$root/bench/largequest.sh" "$build/examples/demo/makequest" "$work/large/data.mdb"

for program in "$empty" "$text" "$player"; do # warm the page cache
    (cd "$work/demo" && "$program" >/dev/null 2>&1)
done
for _ in $(seq "$runs"); do
    timed empty "$work/empty" "$empty"
    timed text "$work/empty" "$text"
    timed demo "$work/demo" "$player"
    timed large "$work/large" "$player"
done

read -r base mean <<STATS
$(stats empty)
STATS
echo "platform $platform, $runs runs each; milliseconds to the first window shown"
printf '%-34s median %7s  mean %7s\n' "empty Qt window" "$base" "$mean"
for kind in text demo large; do
    read -r median mean <<STATS
$(stats $kind)
STATS
    case $kind in
    text) label="Qt window with a line of text" ;;
    demo) label="player, demo quest" ;;
    large) label="player, 32,767 rooms" ;;
    esac
    printf '%-34s median %7s  mean %7s  ratio %s\n' "$label" "$median" "$mean" \
        "$(awk -v p="$median" -v b="$base" 'BEGIN { printf "%.2f", p / b }')"
done
