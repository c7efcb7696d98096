#!/bin/sh
# Each program given, started with no display and no platform named, must say in Russian that
# it needs a graphical session and end with status 1, before Qt aborts with its own message.
# Usage: check_without_display.sh PROGRAM...
failed=0
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
for program in "$@"; do
    name=$(basename "$program")
    # XDG_RUNTIME_DIR goes too: the Wayland client library would try its default socket there.
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM \
        -u XDG_RUNTIME_DIR -u XDG_SESSION_TYPE timeout 20 "$program") >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 1 ]; then
        echo "$name: exit status $status, expected 1"
        failed=1
    fi
    if ! grep -q "^$name: программе нужен графический сеанс" "$work/err"; then
        echo "$name: no Russian message on stderr:"
        cat "$work/err"
        failed=1
    fi
    if grep -qi "could not connect\|qt.qpa" "$work/err"; then
        echo "$name: Qt's own message on stderr:"
        cat "$work/err"
        failed=1
    fi
    if [ -s "$work/out" ]; then
        echo "$name: wrote to stdout:"
        cat "$work/out"
        failed=1
    fi
done
exit $failed
