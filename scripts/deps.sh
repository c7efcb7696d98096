#!/usr/bin/env bash
# Installs the Debian packages that a profile needs, when any is missing.
# Usage: scripts/deps.sh [build|play|test|package] [extra-package ...]
#   build    building the programs (the package's Build-Depends)
#   play     build, and what the programs need to run
#   test     play, and the tools of the test command and CI (the default)
#   package  build, and the tools that make and check the Debian package
set -euo pipefail

build=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev libsqlitecpp-dev
    mdbtools-dev libglib2.0-dev
    libgraphviz-dev libyaml-cpp-dev esbuild libcpp-httplib-dev
)
play=(
    fonts-dejavu-core fonts-liberation2 qt6-translations-l10n graphviz
)
test=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev clang-format clang-tidy git sqlite3 nodejs
    desktop-file-utils appstream man-db imagemagick librsvg2-bin
    locales xvfb xdotool x11-utils dbus-daemon at-spi2-core python3-pyatspi
    chromium chromium-driver python3-selenium
    neovim emacs-nox elpa-eglot
)
package=(
    dpkg-dev debhelper lintian appstream desktop-file-utils
)

profile="test"
case "${1:-}" in
    build | play | test | package)
        profile=$1
        shift
        ;;
esac
case "$profile" in
    build) packages=("${build[@]}") ;;
    play) packages=("${build[@]}" "${play[@]}") ;;
    test) packages=("${build[@]}" "${play[@]}" "${test[@]}") ;;
    package) packages=("${build[@]}" "${package[@]}") ;;
esac
# npm comes with some builds of nodejs; Debian's nodejs needs its own package.
if [ "$profile" = test ] && ! command -v npm >/dev/null; then
    packages+=(npm)
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
