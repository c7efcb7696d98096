#!/bin/sh
# Makes a quest of 3,000 rooms: in each a step on, a random branch of two, and in every
# fiftieth room an ending.
# Usage: bench/branchingquest.sh <makequest program> <output data.mdb>
set -eu
sql=$(mktemp)
trap 'rm -f "$sql"' EXIT
awk 'BEGIN {
    print "BEGIN;"
    n = 3000
    for (i = 1; i <= n; i++) {
        d2 = (i % 50 == 0) ? "end " n : sprintf("rand \"%% %d,%% %d\"", i % n + 1, (i * 7) % n + 1)
        printf "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) " \
               "VALUES (\047Комната %d\047, \047История %d.\047, \047Вперёд\047, \047Наугад\047, " \
               "\047non\047, \047non\047, \047%% %d\047, \047%s\047, \047\047, \047\047, " \
               "\047non\047, \047\047);\n", i, i, i % n + 1, d2
    }
    print "COMMIT;"
}' >"$sql"
"$1" "$sql" "$2"
