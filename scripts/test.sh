#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, checks the formatting, builds with
# warnings as errors, runs clang-tidy over the sources, runs the tests through ctest, then
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer, then runs each fuzz
# target for a short, bounded time. The last line counts the tests that ctest ran.
# VIRN_TIDY=0 leaves out clang-tidy; VIRN_FUZZ_SECONDS sets the fuzzing time per target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/deps.sh
# axe-core for the browser tests, at the version of the lock file.
npm ci --prefix tests/browser --no-audit --no-fund

# Some tests run the programs under a Russian locale.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
    as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    as_root sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    as_root locale-gen
fi

echo "== formatting =="
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRN_WERROR=ON \
    -DVIRN_BUILD_TESTS=ON -DVIRN_BUILD_BENCH=ON
cmake --build build -j"$jobs"

if [ "${VIRN_TIDY:-1}" != 0 ]; then
    echo "== clang-tidy =="
    # The sources of the plain build, without the files that moc and uic generate.
    run-clang-tidy-14 -quiet -j"$jobs" -p build \
        -header-filter="^$root/(runtimeerror|jetread|questfile|engine|windowkit|icons|player|editor|authoring|launcher|tests|bench|fuzz|examples)/" \
        "^$root/(runtimeerror|jetread|questfile|engine|windowkit|icons|player|editor|authoring|launcher|tests|bench|fuzz|examples)/.*\.cpp$" > build/clang-tidy.log 2>&1 ||
        { grep -E 'warning:|error:' -A3 build/clang-tidy.log || tail -n 40 build/clang-tidy.log; exit 1; }
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
passed=0
failed=0
# Adds up what one ctest run reports in its last line, "N% tests passed, F tests failed out of T".
count() {
    local line total bad
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -z "$line" ]; then
        failed=$((failed + 1)) # ctest itself failed before it ran anything
        return
    fi
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<< "$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<< "$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}

status=0
ctest --test-dir build --output-on-failure -j"$jobs" | tee "$log" || status=1
count

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVIRN_WERROR=ON \
    -DVIRN_SANITIZE=ON -DVIRN_BUILD_TESTS=ON -DVIRN_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" | tee "$log" || status=1
count

echo "== fuzz (short run) =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRN_WERROR=ON \
    -DVIRN_BUILD_FUZZ=ON -DVIRN_BUILD_TESTS=OFF -DVIRN_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_all
"$root/fuzz/run.sh" "$root/build-fuzz" "${VIRN_FUZZ_SECONDS:-60}" || status=1

echo "tests: $passed passed, $failed failed"
exit $status
