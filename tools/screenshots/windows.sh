# Sourced by the screenshot scripts after they have set $root (the top folder), $out (the folder
# of the PNG files) and $shots (the prefix of the failure picture): runs the script again on a
# virtual X server, makes $out, and gives the steps they share: finding a window, keys and the
# pictures taken.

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
