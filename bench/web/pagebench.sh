#!/usr/bin/env bash
# The published page measured in one run, each figure as a ratio: the runtime's size against
# its 30 KB goal, the time from navigation to the first room shown in headless Chromium against
# the same file with its script removed (the demo and a quest of 32,767 rooms), the page's
# size against the quest's YAML export, and (bench/web/steps.sh) the web runtime's steps per
# second against the desktop engine's.
# Usage: bench/web/pagebench.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  default: build (targets virnquest, makequest, demo_quest; webdifferential for
#              the steps)
#   RUNS       default: 15 navigations of each page
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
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
done
/usr/bin/python3 "$here/firstroom.py" "$runs" "${pages[@]}"

if [ -x "$here/steps.sh" ] && [ "${VIRN_WEB_STEPS:-1}" != 0 ]; then
    if [ -x "$build/tests/web/webdifferential" ]; then
        "$here/steps.sh" "$build"
    else
        echo "steps: build the target webdifferential for the steps per second"
    fi
fi
