#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each.
# Usage: fuzz/run.sh <build-fuzz folder> [seconds per target]
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for target in "$build"/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    seeds=()
    options=()
    [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
    if [ "$name" = jetfile_fuzz ]; then
        # Mutations of the Access fixtures, capped at 256 KiB so that each run stays quick.
        seeds+=("$here/../tests/fixtures/legacy")
        options+=(-max_len=262144)
    fi
    echo "fuzzing $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "${options[@]}" "$corpus" "${seeds[@]}" > "$corpus.log" 2>&1; then
        tail -n 60 "$corpus.log"
        status=1
    else
        grep -E 'stat::number_of_executed_units|Done' "$corpus.log" | tail -n 2
    fi
    rm -rf "$corpus" "$corpus.log"
done
exit $status
