#!/bin/sh
# Times the editor opening a quest of 32,767 rooms and moving from the first room to the last,
# as whole processes, against the player's start-up on the same file; reports the peak memory
# of each. The editor is openandmove_editor (starts as Virnedit, moves at its first paint,
# quits), once with one press of the bar's last button and once stepping through every room;
# the player is startup_player of bench/startup (quits at its first paint), when it is built.
#
# Usage: bench/editor/editor.sh [build folder] [runs] [platform]
#   build folder  default: build (targets openandmove_editor, makequest; startup_player)
#   runs          default: 10
#   platform      offscreen (default) or xcb; xcb runs on a virtual X server (Xvfb)
# Needs: /usr/bin/time (Debian package time) for the peak memory.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-10}
platform=${3:-offscreen}
editor="$build/bench/editor/openandmove_editor"
player="$build/bench/startup/startup_player"

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ "$platform" = xcb ]; then
    . "$root/tools/xvfb.sh"
    start_xvfb :97
fi
export QT_QPA_PLATFORM="$platform"

mkdir "$work/large"
"$root/bench/largequest.sh" "$build/examples/demo/makequest" "$work/large/data.mdb"

now() { date +%s%N; }
# run <label> <program> [argument]: one whole process in the quest's folder, its wall time in
# microseconds appended to the label's file
run() {
    label=$1
    shift
    start=$(now)
    (cd "$work/large" && "$@" >/dev/null 2>&1)
    echo $((($(now) - start) / 1000)) >>"$work/$label.times"
}
# peak <program> [argument]: the maximum resident set size in MB of one whole process
peak() {
    (cd "$work/large" && /usr/bin/time -v "$@" 2>&1 >/dev/null) |
        awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }'
}
stats() { # median and mean, in milliseconds
    sort -n "$work/$1.times" | awk '{ t[NR] = $1; s += $1 }
        END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
              printf "%.1f %.1f", m / 1000, s / NR / 1000 }'
}

have_player=false
[ -x "$player" ] && have_player=true
"$editor" >/dev/null 2>&1 || true # warm the page cache
(cd "$work/large" && "$editor" | sed 's/^/editor says: /')
for _ in $(seq "$runs"); do
    run last "$editor"
    run step "$editor" step
    $have_player && run player "$player"
done

echo "platform $platform, $runs runs each, a quest of 32,767 rooms; whole processes"
report() { # report <label> <text> <peak MB>
    set -- "$2" "$3" $(stats "$1")
    printf '%-44s median %8s ms  mean %8s ms  peak %6s MB\n' "$1" "$3" "$4" "$2"
}
report last "editor: open, last button" "$(peak "$editor")"
report step "editor: open, next through every room" "$(peak "$editor" step)"
if $have_player; then
    report player "player: start-up to the first room" "$(peak "$player")"
else
    echo "player: $player is not built"
fi
