#!/bin/sh
# Makes a quest of 32,767 rooms (the most a script can name), each with a title, a two-line
# story, two choices and scripts that lead to its neighbours.
# Usage: bench/largequest.sh <makequest program> <output data.mdb>
set -eu
sql=$(mktemp)
trap 'rm -f "$sql"' EXIT
awk 'BEGIN {
    print "BEGIN;"
    for (i = 1; i <= 32767; i++)
        printf "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) " \
               "VALUES (\047Комната %d\047, \047История комнаты %d.\047, \047Вперёд\047, " \
               "\047Назад\047, \047non\047, \047non\047, \047%% %d\047, \047%% %d\047, " \
               "\047\047, \047\047, \047non\047, \047\047);\n", i, i, i % 32767 + 1, i
    print "COMMIT;"
}' >"$sql"
"$1" "$sql" "$2"
