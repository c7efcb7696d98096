#!/bin/sh
# Screenshots of the quest launcher under a virtual X server, and of what it opens: the library
# on its first start (the demo's copy standing for the installed demo), its context menu, the
# help and About windows, renaming, the notice of a quest already open in the editor, the
# question before a quest goes to the trash, the installed quest copied for editing, the open
# dialog on a quest file of another name and the player on it, the new quest dialog, and the
# window of the editor's menu entry (--edit). The launcher is driven with the keyboard alone.
#
# Usage: tools/screenshots/launcher.sh [build folder]     (default: build)
# Needs: xvfb-run (Debian package xvfb), xdotool, ImageMagick (import); the build targets
# virn-launcher, virn, Virnedit and demo_quest. Writes PNG files to tools/screenshots/out/, named launcher-*.png.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
shots=launcher
. "$here/windows.sh" # from here on, on a virtual X server of its own

# A home of its own: the user's quest folder is made on the first start, with the demo copied
# from the "installed" quests; the trash is the home's too. A folder in the home holds a quest
# file of another name than data.mdb.
work=$(mktemp -d)
mkdir -p "$work/installed/demo" "$work/home/.local/share" "$work/home/Загрузки/Квест"
cp "$build/examples/demo/data.mdb" "$work/installed/demo/"
cp "$build/examples/demo/data.mdb" "$work/home/Загрузки/Квест/Мой квест с пробелами.mdb"
chmod a-w "$work/installed/demo/data.mdb" "$work/installed/demo"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
export VIRN_INSTALLED_QUESTS="$work/installed"
export PATH="$build/launcher:$build/player:$build/editor:$PATH"

launcher=
started=
cleanup() {
    for pid in $started $launcher; do kill "$pid" 2>/dev/null || true; done
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT

"$build/launcher/virn-launcher" &
launcher=$!

# Ends a program that the launcher started, by its window.
end_program() {
    pid=$(xdotool getwindowpid "$1")
    started="$started $pid"
    kill "$pid"
    settle
}
to_main() { xdotool windowfocus --sync "$main"; settle; }

main=$(window_named '^Квесты Virn$')
to_main
window_shot "$main" launcher-list

# The context menu of the chosen quest, from the keyboard.
keys Menu
screen_shot launcher-context-menu
keys Escape

keys F1
help=$(window_named '^Virn$')
window_shot "$help" launcher-help
keys Return

# About: the last but one button, Shift+Tab from the list.
to_main
keys shift+Tab shift+Tab space
about=$(window_named '^О программе')
window_shot "$about" launcher-about
keys Return
keys Tab Tab                        # from About past Close to the list

# F2 renames the user's copy of the demo.
to_main
keys F2
rename=$(window_named '^Переименовать квест$')
keys ctrl+a
xdotool type --delay 60 'Моя дорога'
settle
window_shot "$rename" launcher-rename
keys Return
to_main
window_shot "$main" launcher-renamed

# Edit from the context menu; a second Edit says the quest is open in the editor.
keys Menu Down Down Return   # the menu's second command, Edit
editor=$(window_named '^virn Level Editor$')
window_shot "$editor" launcher-editor
to_main
keys Menu Down Down Return   # the menu's second command, Edit
notice=$(window_named '^Virn$')
window_shot "$notice" launcher-already-open
keys Return
end_program "$editor"

# Delete: the question names the quest; the copy goes to the trash and the installed demo is
# listed again.
to_main
keys Delete
question=$(window_named '^Virn$')
window_shot "$question" launcher-delete-question
keys Return
to_main
window_shot "$main" launcher-after-delete
ls "$XDG_DATA_HOME/Trash/files"

# The installed demo, edited: copied first, and a notice says so.
keys Menu Down Down Return   # the menu's second command, Edit
notice=$(window_named '^Virn$')
window_shot "$notice" launcher-copy-notice
keys Return
editor=$(window_named '^virn Level Editor$')
end_program "$editor"

# Open…: the dialog starts in the home; the folder with a quest file of another name offers it,
# and that file is played.
to_main
keys Tab Tab Tab Tab space          # Play, Edit, New quest, Open
dialog=$(window_named '^Открыть квест$')
xdotool type --delay 60 'Загрузки/Квест/'
keys Return
window_shot "$dialog" launcher-open-dialog
xdotool type --delay 60 'Мой квест с пробелами.mdb'
keys Return
player=$(window_named '^Virn 1')
window_shot "$player" launcher-open-player
end_program "$player"

# A new quest: its name is asked for, then the editor starts on its first room.
to_main
keys shift+Tab space                # from Open back to New quest
dialog=$(window_named '^Новый квест$')
xdotool type --delay 60 'Мой первый квест'
settle
window_shot "$dialog" launcher-new-quest
keys Return
editor=$(window_named '^virn Level Editor$')
end_program "$editor"
to_main
window_shot "$main" launcher-list-after

# The editor's menu entry: the same list, for editing.
kill "$launcher"
settle
"$build/launcher/virn-launcher" --edit &
launcher=$!
main=$(window_named '^Квесты Virn$')
to_main
window_shot "$main" launcher-edit-mode
echo "screenshots in $out"
