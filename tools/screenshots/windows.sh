# Sourced by the screenshot scripts after they have set $here (their folder) and $shots (the
# prefix of the failure picture), with their arguments ([build folder]): sets $root (the top
# folder), $build and $out (the folder of the PNG files), runs the script again on a virtual X
# server, makes $out, and gives the steps they share: starting a program on the demo quest,
# finding a window, clicks, keys and the pictures taken.

root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$here/out"
. "$root/tools/xvfb.sh"
on_virtual_x "$0" "$@"
mkdir -p "$out"

settle() { sleep 0.7; }
# The newest shown window whose title matches; the screen is kept when none comes.
window_named() {
    if ! found=$(timeout 20 xdotool search --sync --onlyvisible --name "$1"); then
        import -window root "$out/$shots-failed.png"
        echo "no window \"$1\": the screen is in $shots-failed.png" >&2
        exit 1
    fi
    printf '%s\n' "$found" | tail -n 1
    settle
}
window_shot() { # window_shot <window> <name>
    import -window "$1" "$out/$2.png"
    echo "$2: \"$(xdotool getwindowname "$1")\" $(xdotool getwindowgeometry "$1" | tr '\n' ' ')"
}
screen_shot() { import -window root "$out/$1.png"; echo "$1: the screen"; }
keys() { xdotool key --delay 120 "$@"; settle; }
click_at() { # click_at <window> <x> <y>: a click at that point of the window
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    settle
}

# start_on_demo <program> <title>: starts the program in a folder of its own that holds a copy
# of the demo quest, and focuses its window of that title, $main; the program ends and the
# folder goes when the script ends.
start_on_demo() {
    work=$(mktemp -d)
    cp "$build/examples/demo/data.mdb" "$work/"
    demo_program=
    trap '[ -z "$demo_program" ] || kill "$demo_program" 2>/dev/null || true; rm -rf "$work"' EXIT
    (cd "$work" && exec "$1") &
    demo_program=$!
    main=$(window_named "$2")
    xdotool windowfocus --sync "$main"
    settle
}
