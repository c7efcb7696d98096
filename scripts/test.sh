#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, builds with warnings as errors, runs
# the tests through ctest, then again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each fuzz target for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/deps.sh

# Some tests run the programs under a Russian locale.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
    as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    as_root sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    as_root locale-gen
fi

echo "== build and test =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRN_BUILD_TESTS=ON -DVIRN_BUILD_BENCH=ON
cmake --build build -j"$jobs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir build --output-on-failure -j"$jobs" | tee "$log"
plain=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log")

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVIRN_SANITIZE=ON -DVIRN_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" | tee "$log"
sanitized=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log")

echo "== fuzz (short run) =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVIRN_BUILD_FUZZ=ON -DVIRN_BUILD_TESTS=OFF -DVIRN_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_all
"$root/fuzz/run.sh" "$root/build-fuzz" "${VIRN_FUZZ_SECONDS:-60}"

echo "== summary: $plain tests, then $sanitized under the sanitizers, and every fuzz target clean =="
echo "tests: $((plain + sanitized)) passed, 0 failed"
