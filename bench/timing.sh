# Sourced by the benchmark scripts: makes $work, their temporary folder removed at the end,
# where <label>.times holds one wall time in microseconds a line, and gives the clock and the
# figures they share.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# timed <label> <folder> <program> [arguments]: one whole process run in the folder, its output
# discarded; its wall time in microseconds is appended to the label's file. A status other than
# 0 ends the script, unless $timed_ok lists it (check's 1, a finding, for one).
timed() {
    label=$1
    folder=$2
    shift 2
    status=0
    start=$(now)
    (cd "$folder" && exec "$@" >/dev/null 2>&1) || status=$?
    end=$(now)
    case " 0 ${timed_ok:-} " in
    *" $status "*) ;;
    *) echo "$* failed in $folder (status $status)" >&2 && exit 1 ;;
    esac
    echo $(((end - start) / 1000)) >>"$work/$label.times"
}
# stats <label>: the median and mean of the label's times, in milliseconds
stats() {
    sort -n "$work/$1.times" | awk '{ t[NR] = $1; s += $1 }
        END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
              printf "%.1f %.1f", m / 1000, s / NR / 1000 }'
}
# peak <folder> <program> [arguments]: the maximum resident set size in MB of one whole process
# run in the folder (needs /usr/bin/time, Debian package time)
peak() {
    folder=$1
    shift
    (cd "$folder" && /usr/bin/time -v "$@" 2>&1 >/dev/null) |
        awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }'
}
