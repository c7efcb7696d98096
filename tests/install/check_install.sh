#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what a desktop needs of it: the programs,
# stripped; icons at every theme size of the size they claim; valid desktop entries and
# AppStream data; manual pages that man reads without a warning; the tutorial; the demo quest.
# Usage: check_install.sh <build folder> <scratch folder>
set -euo pipefail
build=$1
root=$2
rm -rf "$root"
cmake --install "$build" --prefix "$root/usr" --strip >/dev/null

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for program in virn Virnedit virnquest; do
    [ -x "$root/usr/bin/$program" ] || fail "no $program"
    if readelf -S "$root/usr/bin/$program" | grep -q '\.debug_info'; then
        fail "$program is not stripped"
    fi
done
for name in virn Virnedit; do
    for size in 16 22 24 32 48 64 128 256; do
        png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$name.png"
        [ -f "$png" ] || fail "no $png"
        actual=$(identify -format '%wx%h' "$png")
        [ "$actual" = "${size}x${size}" ] || fail "$png is $actual"
    done
    svg="$root/usr/share/icons/hicolor/scalable/apps/$name.svg"
    rsvg-convert -w 16 -h 16 "$svg" >/dev/null || fail "$svg does not render"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop
for entry in "$root"/usr/share/applications/*.desktop; do
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$root/usr/share/icons/hicolor/16x16/apps/$icon.png" ] || fail "$entry: no icon $icon"
done
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for page in "$root"/usr/share/man/man[156]/*.[156] "$root"/usr/share/man/ru/man[156]/*.[156]; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
for page in man6/virn.6 man1/virnquest.1 man5/virn.5; do
    [ -f "$root/usr/share/man/ru/$page" ] || fail "no Russian manual page $page"
done
[ ! -e "$root/usr/share/man/man6/virnquest.6" ] || fail "virnquest's page is still in section 6"
[ -f "$root/usr/share/doc/virn/first-quest.md" ] || fail "no tutorial first-quest.md"
head -c 16 "$root/usr/share/virn/quests/demo/data.mdb" | grep -q 'SQLite format 3' ||
    fail "no demo quest"
# The installed virnquest publishes with the runtime it carries, away from the source tree.
tool=$(find "$root/usr" -type f -name virnquest -perm -u+x | head -n 1)
[ -n "$tool" ] || fail "no virnquest"
(cd "$root" && "$tool" publish usr/share/virn/quests/demo/data.mdb -o demo.html --force) ||
    fail "virnquest publish"
grep -q "Content-Security-Policy" "$root/demo.html" || fail "published page without its policy"
echo "install tree complete"
