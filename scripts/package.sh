#!/usr/bin/env bash
# Builds the Debian package from a copy of the tree, checks it with lintian (no error allowed)
# and checks that it holds what a desktop needs. Leaves the .deb files and lintian's report in
# the output folder (default build-deb/).
# Usage: scripts/package.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")

scripts/deps.sh package
rm -rf "$out"
mkdir -p "$out/src/virn"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - |
        tar -xf - -C "$out/src/virn"
else
    tar --exclude='./build*' --exclude=./play --exclude=./tools/screenshots/out -cf - . |
        tar -xf - -C "$out/src/virn"
fi
(cd "$out/src/virn" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -uc -us)
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out"/
rm -rf "$out/src"

deb=$(ls "$out"/virn_*.deb)
lintian --fail-on error --info "$out"/*.changes | tee "$out/lintian.txt"
contents=$(dpkg-deb -c "$deb")
for file in usr/games/virn usr/games/Virnedit usr/share/applications/virn.desktop \
    usr/share/applications/Virnedit.desktop usr/share/metainfo/org.virn.Virn.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/virn.svg usr/share/icons/hicolor/16x16/apps/Virnedit.png \
    usr/share/man/ru/man6/virn.6.gz usr/share/virn/quests/demo/data.mdb \
    usr/share/doc/virn/copyright usr/libexec/virn/virn-jetread usr/bin/virnquest \
    usr/share/man/ru/man1/virnquest.1.gz usr/share/man/ru/man5/virn.5.gz \
    usr/share/doc/virn/first-quest.md.gz; do
    grep -q " \./$file\$" <<<"$contents" || { echo "FAIL: $deb has no $file" >&2; exit 1; }
done
for file in usr/games/virnquest usr/share/man/man6/virnquest.6.gz; do
    if grep -q " \./$file\$" <<<"$contents"; then
        echo "FAIL: $deb still has $file" >&2
        exit 1
    fi
done
echo "package: $deb"
