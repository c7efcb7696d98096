#!/usr/bin/env bash
# The published page measured in one run, each figure as a ratio: the runtime's size against
# its 30 KB goal, the time from navigation to the first room shown in headless Chromium against
# the same file with its script removed (the demo and a quest of 32,767 rooms), the page's
# size against the quest's YAML export, and (bench/web/steps.sh) the web runtime's steps per
# second against the desktop engine's. With a baseline build, its pages of the same quest files
# are measured in the same run, each against its own file without its script.
# Usage: bench/web/pagebench.sh [--baseline BUILD] [BUILD_DIR] [RUNS]
#   BUILD_DIR  default: build (targets virnquest, makequest, demo_quest; webdifferential for
#              the steps)
#   BUILD      an older build folder (target virnquest) whose pages are measured beside
#   RUNS       default: 15 navigations of each page
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
baseline=
if [ "${1:-}" = --baseline ]; then
    baseline=$(cd "${2:?the baseline build folder}" && pwd)
    shift 2
fi
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-15}
virnquest="$build/authoring/virnquest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/large"
"$here/../largequest.sh" "$build/examples/demo/makequest" "$work/large/data.mdb"
pages=()
for quest in "demo=$build/examples/demo/data.mdb" "large=$work/large/data.mdb"; do
    name=${quest%%=*}
    file=${quest#*=}
    "$virnquest" publish "$file" -o "$work/$name.html"
    "$virnquest" export "$file" -o "$work/$name.yaml"
    pages+=("$name=$work/$name.html:$work/$name.yaml")
    if [ -n "$baseline" ]; then
        "$baseline/authoring/virnquest" publish "$file" -o "$work/baseline-$name.html"
        pages+=("baseline-$name=$work/baseline-$name.html")
    fi
done
/usr/bin/python3 "$here/firstroom.py" "$runs" "${pages[@]}"

if [ -x "$here/steps.sh" ] && [ "${VIRN_WEB_STEPS:-1}" != 0 ]; then
    if [ -x "$build/tests/web/webdifferential" ]; then
        "$here/steps.sh" "$build"
    else
        echo "steps: build the target webdifferential for the steps per second"
    fi
fi
