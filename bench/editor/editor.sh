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

. "$root/tools/xvfb.sh"
qt_platform "$platform" "$0" "$@"
. "$root/bench/timing.sh"

mkdir "$work/large"
"$root/bench/largequest.sh" "$build/examples/demo/makequest" "$work/large/data.mdb"

# run <label> <program> [argument]: one whole process in the quest's folder, timed
run() {
    label=$1
    shift
    timed "$label" "$work/large" "$@"
}

have_player=false
[ -x "$player" ] && have_player=true
# Warmed in the quest's folder: started elsewhere, the editor would make a new quest there.
(cd "$work/large" && "$editor" >/dev/null 2>&1) || true # warm the page cache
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
report last "editor: open, last button" "$(peak "$work/large" "$editor")"
report step "editor: open, next through every room" "$(peak "$work/large" "$editor" step)"
if $have_player; then
    report player "player: start-up to the first room" "$(peak "$work/large" "$player")"
else
    echo "player: $player is not built"
fi
