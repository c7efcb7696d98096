#!/usr/bin/env bash
# Steps per second of the web runtime (under node) against the desktop engine, both measured
# in one run of the differential test on the same quests, inputs and clock readings.
# Usage: bench/web/steps.sh [BUILD_DIR] [GENERATED_QUESTS]
set -euo pipefail

build=${1:-build}
generated=${2:-2000}
program="$build/tests/web/webdifferential"
if [ ! -x "$program" ]; then
    echo "build $program first (cmake --build $build --target webdifferential)" >&2
    exit 2
fi

output=$(LC_ALL=ru_RU.UTF-8 "$program" --generated "$generated" --seed 7)
echo "$output"
ratio=$(sed -n 's/^шагов\/с веб\/движок: //p' <<<"$output")
echo "web/desktop steps per second: ${ratio}"
