# Sourced by the scripts that need a virtual X server.
# on_virtual_x "$0" "$@": runs the calling script again under xvfb-run on a free display (-a:
# other programs may hold any fixed number), unless it runs there already; the lines after the
# call then run on that server, which ends with the script.
on_virtual_x() {
    if [ -n "${VIRN_VIRTUAL_X:-}" ]; then return 0; fi
    export VIRN_VIRTUAL_X=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh "$@"
}
# qt_platform <platform> "$0" "$@": the Qt platform of the programs that the calling script
# starts (offscreen or xcb); for xcb the script runs again on a virtual X server first.
qt_platform() {
    platform=$1
    shift
    if [ "$platform" = xcb ]; then on_virtual_x "$@"; fi
    export QT_QPA_PLATFORM="$platform"
}
