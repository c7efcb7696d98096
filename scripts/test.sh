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
# The VS Code extension's client library and packager, at the versions of its lock file,
# without their install scripts (they would download; packaging needs none).
npm ci --prefix editors/vscode --ignore-scripts --no-audit --no-fund

# Some tests run the programs under a Russian locale.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
    as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    as_root sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    as_root locale-gen
fi

echo "== formatting =="
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test =="
cmake --preset plain
cmake --build --preset plain -j"$jobs"

if [ "${VIRN_TIDY:-1}" != 0 ]; then
    echo "== clang-tidy =="
    # The sources of the plain build in the folders that the build names, without the files
    # that moc and uic generate.
    folders="($(paste -sd'|' build/source-folders.txt))"
    run-clang-tidy-14 -quiet -j"$jobs" -p build -header-filter="^$root/$folders/" \
        "^$root/$folders/.*\.cpp$" > build/clang-tidy.log 2>&1 ||
        { grep -E 'warning:|error:' -A3 build/clang-tidy.log || tail -n 40 build/clang-tidy.log; exit 1; }
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
status=0
# Runs one test preset; ctest writes its results as JUnit XML, which the summary counts.
run_tests() {
    ctest --preset "$1" -j"$jobs" --output-junit "$results/$1.xml" || status=1
}

run_tests plain

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
run_tests sanitize

echo "== build and test with ThreadSanitizer (quest file, engine, authors' tool, language server) =="
cmake --preset thread
cmake --build --preset thread -j"$jobs"
run_tests thread

echo "== fuzz (short run) =="
cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"
"$root/fuzz/run.sh" "$root/build-fuzz" "${VIRN_FUZZ_SECONDS:-60}" || status=1

python3 "$root/scripts/junit_summary.py" "$results"/plain.xml "$results"/sanitize.xml "$results"/thread.xml
exit $status
