#!/bin/sh
# Screenshots of the player's real windows under a virtual X server, for looking at a window
# after changing it: the main window on the demo quest, the how-to-play and About windows, a
# message box of a script and the ended state. The game is played with the keyboard alone.
#
# Usage: tools/screenshots/player.sh [build folder]     (default: build)
# Needs: xvfb-run (Debian package xvfb), xdotool, ImageMagick (import); the build targets virn
# and demo_quest.
# Writes PNG files to tools/screenshots/out/.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
shots=player
. "$here/windows.sh" # from here on, on a virtual X server of its own

start_on_demo "$build/player/virn" '^Virn 1\.0-'
window_shot "$main" main-start

# The Help menu is the second item of the menu bar; Down picks its commands.
open_help() { click_at "$main" 70 10; }
open_help
import -window root "$out/menu-help.png"
keys Down Return
howto=$(window_named '^Как играть$')
window_shot "$howto" howto
import -window root "$out/howto-over-main.png"
keys Escape

open_help
keys Down Down Return
about=$(window_named '^About Virn$')
window_shot "$about" about
keys Return # OK

# Play to an ending: choice 1 (the action box then holds its caption) and Go by Enter.
xdotool windowfocus --sync "$main"
keys space Tab Tab Return                         # Подойти к дому: the porch
keys shift+Tab shift+Tab Down Tab Tab Return      # Заглянуть в окно: the window
window_shot "$main" main-playing
keys Return                                       # Поднять коврик: a message box
message=$(window_named '^Virn$')
window_shot "$message" message
import -window root "$out/message-over-main.png"
keys Return                                       # OK: the house
keys Return                                       # Поговорить со стариком
keys Return                                       # Остаться до утра: the end
window_shot "$main" main-ended

echo "screenshots in $out"
