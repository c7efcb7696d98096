#!/bin/sh
# Screenshots of the editor's real windows under a virtual X server, for looking at a window
# after changing it: the room editor on the demo quest (first and last room, with its Help menu
# open), the About window and the script help window.
#
# Usage: tools/screenshots/editor.sh [build folder]     (default: build)
# Needs: xvfb-run (Debian package xvfb), xdotool, ImageMagick (import); the build targets
# Virnedit and demo_quest.
# Writes PNG files to tools/screenshots/out/, named editor-*.png.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
shots=editor
. "$here/windows.sh" # from here on, on a virtual X server of its own

start_on_demo "$build/editor/Virnedit" '^virn Level Editor$'
window_shot "$main" editor-first

# The bar's last button sits at the right end of the window's bottom edge.
eval "$(xdotool getwindowgeometry --shell "$main")"
click_at "$main" $((WIDTH - 10)) $((HEIGHT - 11))
window_shot "$main" editor-last

# The Help menu is the second item of the menu bar; Down picks its items.
open_help() { click_at "$main" 60 10; }
open_help
import -window root "$out/editor-menu-help.png"
keys Down Down Return
about=$(window_named '^О программе\.\.\.$')
window_shot "$about" editor-about
keys Return # Enter closes it

# The script help window closes only by its close box, so it comes last.
open_help
keys Down Return
scripts=$(window_named '^О скриптах$')
window_shot "$scripts" editor-help
import -window root "$out/editor-help-over-editor.png"
