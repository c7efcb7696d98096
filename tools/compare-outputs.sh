#!/bin/sh
# Records, or compares byte for byte with a recording, what virnquest check --format=json,
# rooms, export and playtest --format=json --seed 5 print (and their exit codes) on the demo
# quest, on every fixture quest, on a quest of 3,000 rooms, on the quest of 32,767 rooms of
# bench/largequest.sh and on a small quest whose scripts fail in every way the play-test
# reports. A change that must not change what the tool says is checked by recording before it
# and comparing after it.
#
# Usage: tools/compare-outputs.sh record|compare DIR [build folder]
#   DIR           where the outputs are (record: made or emptied first)
#   build folder  default: build (targets virnquest, demo_quest, makequest)
# Exit code: 0 when every output is the same, 1 when one differs (each is named).
set -eu

mode=${1:?record or compare}
dir=${2:?the folder of the outputs}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${3:-$root/build}" && pwd)
virnquest="$build/authoring/virnquest"
makequest="$build/examples/demo/makequest"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The quests, each as a file in $work/quests, named as the outputs will be
mkdir "$work/quests"
cp "$build/examples/demo/data.mdb" "$work/quests/demo.mdb"
for fixture in "$root"/tests/fixtures/*/*.mdb; do
    cp "$fixture" "$work/quests/fixture-$(basename "$fixture")"
done
"$root/bench/branchingquest.sh" "$makequest" "$work/quests/rooms3000.mdb" >/dev/null
"$root/bench/largequest.sh" "$makequest" "$work/quests/rooms32767.mdb" >/dev/null
# Scripts that fail: a room out of range, a word for a number, an unknown command, a message
# that looks like a handler's, a null script, a secret action, "rndm", "rand", an ending
cat >"$work/faults.sql" <<'EOF'
BEGIN;
INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES
 ('Начало', 'Первая.', 'Дальше', 'Ошибка', 'Слово', 'Странно', '% 2', '% 9', '% два', 'прыг 3', 'ключ', 'msg Нашёл;% 3'),
 ('Вторая', 'Вторая.', 'Наугад', 'Случай', 'Назад', 'non', 'rndm 2', 'rand "% 3,msg Произошла ошибка :x проверьте значение передаваемое функции"', '% 1;% 0', 'non', 'non', ''),
 ('Третья', 'Третья.', 'Конец', 'Ноль', 'Пусто', 'Конец', 'end 4', '% 3;% 5', NULL, 'end 2', 'non', NULL),
 ('Четвёртая', NULL, 'Вперёд', 'non', 'non', 'non', '% 1', '', '', '', 'non', '');
COMMIT;
EOF
"$makequest" "$work/faults.sql" "$work/quests/faults.mdb" >/dev/null
# A failure in the second statement of a script whose first statement goes to a room of the
# quest; a quest without rooms, one without the table and one without a field
cat >"$work/second.sql" <<'EOF'
INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES
 ('Начало', 'Первая.', 'Дальше', 'non', 'non', 'non', '% 2;% 3', '', '', '', 'non', ''),
 ('Вторая', 'Вторая.', 'Назад', 'non', 'non', 'non', '% 1', '', '', '', 'non', ''),
 ('Третья', NULL, 'Назад', 'non', 'non', 'non', '% 1', '', '', '', 'non', '');
EOF
"$makequest" "$work/second.sql" "$work/quests/second.mdb" >/dev/null
echo "SELECT 1;" >"$work/empty.sql"
"$makequest" "$work/empty.sql" "$work/quests/empty.mdb" >/dev/null
echo "DROP TABLE virn; CREATE TABLE other (x TEXT);" >"$work/notable.sql"
"$makequest" "$work/notable.sql" "$work/quests/notable.mdb" >/dev/null
cat "$work/second.sql" >"$work/nofield.sql"
echo "ALTER TABLE virn DROP COLUMN dthing;" >>"$work/nofield.sql"
"$makequest" "$work/nofield.sql" "$work/quests/nofield.mdb" >/dev/null

# The outputs, each command's standard output and then its exit code, run in the quests'
# folder on the file's bare name, so that the names in the reports do not depend on $work
out="$work/out"
mkdir "$out"
cd "$work/quests"
for quest in *.mdb; do
    name=${quest%.mdb}
    for command in check rooms export playtest; do
        case $command in
        check) set -- check --format=json ;;
        playtest) set -- playtest --format=json --seed 5 ;;
        *) set -- "$command" ;;
        esac
        status=0
        "$virnquest" "$@" "$quest" >"$out/$name.$command" 2>"$out/$name.$command.stderr" ||
            status=$?
        echo "exit $status" >>"$out/$name.$command"
    done
done

case $mode in
record)
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$out"/* "$dir"/
    echo "recorded $(ls "$out" | wc -l) outputs in $dir"
    ;;
compare)
    differ=0
    differ_names=""
    for file in "$out"/* "$dir"/*; do
        name=$(basename "$file")
        [ -e "$out/$name" ] && [ -e "$dir/$name" ] && cmp -s "$out/$name" "$dir/$name" &&
            continue
        case " $differ_names " in *" $name "*) continue ;; esac
        differ_names="$differ_names $name"
        echo "differs: $name"
        differ=1
    done
    [ $differ -eq 0 ] && echo "all $(ls "$out" | wc -l) outputs the same as in $dir"
    exit $differ
    ;;
*)
    echo "usage: $0 record|compare DIR [build folder]" >&2
    exit 2
    ;;
esac
