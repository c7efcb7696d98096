#!/bin/sh
# Screenshots of the quest launcher under a virtual X server, and of the player and the editor
# that it starts: the list on its first start, the player on the demo quest, the notice before
# an installed quest is copied for editing, the editor on that copy, the new quest dialog.
# The launcher is driven with the keyboard alone.
#
# Usage: tools/screenshots/launcher.sh [build folder]     (default: build)
# Needs: Xvfb, xdotool, ImageMagick (import); the build targets virn-launcher, virn, Virnedit
# and demo_quest. Writes PNG files to tools/screenshots/out/, named launcher-*.png.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$here/out"
display=:${VIRN_SCREENSHOT_DISPLAY:-97}
mkdir -p "$out"

# A home of its own: the user's quest folder is made on the first start, with the demo copied
# from the "installed" quests.
work=$(mktemp -d)
mkdir -p "$work/installed/demo" "$work/data"
cp "$build/examples/demo/data.mdb" "$work/installed/demo/"
chmod a-w "$work/installed/demo/data.mdb" "$work/installed/demo"
export XDG_DATA_HOME="$work/data" VIRN_INSTALLED_QUESTS="$work/installed"
export PATH="$build/player:$build/editor:$PATH"

. "$root/tools/xvfb.sh"
start_xvfb "$display"
launcher=
started=
cleanup() {
    for pid in $started $launcher; do kill "$pid" 2>/dev/null || true; done
    kill "$xvfb" 2>/dev/null || true
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT

"$build/launcher/virn-launcher" &
launcher=$!

window_named() { xdotool search --sync --onlyvisible --name "$1" | head -n 1; sleep 0.7; }
settle() { sleep 0.7; }
window_shot() { # window_shot <window> <name>
    import -window "$1" "$out/$2.png"
    echo "$2: \"$(xdotool getwindowname "$1")\" $(xdotool getwindowgeometry "$1" | tr '\n' ' ')"
}
keys() { xdotool key --delay 120 "$@"; settle; }
# Ends a program that the launcher started, by its window.
end_program() {
    pid=$(xdotool getwindowpid "$1")
    started="$started $pid"
    kill "$pid"
    settle
}

main=$(window_named '^Квесты Virn$')
xdotool windowfocus --sync "$main"
settle
window_shot "$main" launcher-list

# Enter on the chosen quest (the user's copy of the demo) plays it.
keys Return
player=$(window_named '^Virn 1')
window_shot "$player" launcher-player
end_program "$player"

# The installed demo, edited: it is copied first, and a notice says so.
xdotool windowfocus --sync "$main"
keys End Tab Tab space              # the list, then Play, then Edit
notice=$(window_named '^Virn$')
window_shot "$notice" launcher-copy-notice
import -window root "$out/launcher-copy-notice-over-list.png"
keys Return
editor=$(window_named '^virn Level Editor$')
window_shot "$editor" launcher-editor
end_program "$editor"

# A new quest: its name is asked for, then the editor starts on the empty quest.
xdotool windowfocus --sync "$main"
keys Tab space                      # from Edit to New quest
dialog=$(window_named '^Новый квест$')
xdotool type --delay 60 'Мой первый квест'
settle
window_shot "$dialog" launcher-new-quest
keys Return
editor=$(window_named '^virn Level Editor$')
window_shot "$editor" launcher-new-editor
end_program "$editor"

xdotool windowfocus --sync "$main"
settle
window_shot "$main" launcher-list-after
echo "screenshots in $out"
