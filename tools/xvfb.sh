# Sourced by the scripts that need a virtual X server.
# start_xvfb <display>: starts Xvfb on the display, keeps its process id in $xvfb, exports
# DISPLAY and waits until the server answers.
start_xvfb() {
    Xvfb "$1" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY="$1"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
