#!/usr/bin/env bash
# Peak resident memory of a whole process (/usr/bin/time), in bytes per value: the load of a
# series (add and select: read, statistics, autocorrelation, spectrum, ranking, line chart), the
# loads of the six lengths just below it (each transform path has a peak of its own), and six
# first differences in a row of the series, with their peak over the load's. The process's fixed
# part is measured on a file of 10 values (direct sums, no thread started) and shown apart.
#
# What a value costs, in bytes, besides the process's fixed part:
#   kept         values 8, autocorrelation 8, spectrum 4, wave indices 2                 22
#   transforms   the lags' transform of twice the smooth length above n in the
#                autocorrelation's storage, 8 beyond its entries, with the kept arrays but
#                the wave indices, whose pages (8 MB or more of them) are given back
#                meanwhile                                                                28
#                and for pairs of values (or three sub-series, whose work reaches past the
#                lags' room, and the room with it) the part of the kernel's transform that
#                the room beyond the chirp-z work and the spectrum do not hold      about 32
#   ranking      the sort's entries, 16 bytes a point, in the room beyond the
#                autocorrelation's entries; the wave indices written once the pages of one
#                of its two buffers are given back: 8 + 8 + 4 (of 8) + 4 + 2              26
#                (the whole series' chirp-z transform has no room there: the sort takes
#                storage of its own); the room given back after
# The whole series' chirp-z transform (odd lengths without an odd factor up to 13) holds its
# work and its kernel's transform of 1.5 n points each besides the values: about 56.
#
# Usage: bench/memory_peaks.sh BUILD/quilmor [COUNT ...]     (COUNT: 10000000 unless given)
# Environment: QUILMOR_BENCH_DIR, the scratch folder (a new one under /tmp unless given; it needs
# twice the series file, 13 bytes a value).
set -euo pipefail

program=${1:?usage: bench/memory_peaks.sh BUILD/quilmor [COUNT ...]}
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000000)
program=$(realpath "$program")
export QT_QPA_PLATFORM=offscreen
[ -x /usr/bin/time ] || { echo "memory_peaks: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }

scratch=${QUILMOR_BENCH_DIR:-$(mktemp -d /tmp/quilmor-memory-XXXXXX)}
mkdir -p "$scratch"
cleanup() {
    if [ -n "${QUILMOR_BENCH_DIR:-}" ]; then
        rm -f "$scratch"/S.dat "$scratch"/T.dat "$scratch"/run.qb "$scratch"/peak.txt
    else
        rm -rf "$scratch"
    fi
}
trap cleanup EXIT
cd "$scratch"

# COUNT values of a random walk with noise, "%f" and CR LF, as compare_peers.sh writes them.
make_series() { # FILE COUNT
    awk -v n="$2" 'BEGIN { srand(20261222); w = 0
        for (i = 0; i < n; i++) { w += rand() - 0.5; printf "%f\r\n", w + 10 * (rand() - 0.5) } }' \
        > "$1"
}

# The peak resident kilobytes of a batch script adding and selecting FILE, then COMMANDS.
peak_kb() { # FILE COMMANDS...
    local file=$1
    shift
    { printf 'add %s\nselect %s\n' "$file" "$file"
      for c in "$@"; do printf 'command %s\n' "$c"; done; } > run.qb
    /usr/bin/time -f '%M' -o peak.txt "$program" --batch run.qb > /dev/null
    cat peak.txt
}

per_value() { awk -v k="$1" -v n="$2" 'BEGIN { printf "%.1f", k * 1024 / n }'; }

make_series T.dat 10
fixed=$(peak_kb T.dat)
echo "The process with 10 values: $fixed kB"
echo
echo "| Workload | Peak (kB) | Bytes a value | Less the 10-value process | × the load's peak |"
echo "|---|---|---|---|---|"
for count in "${counts[@]}"; do
    echo "memory_peaks: writing $count values" >&2
    make_series S.dat "$count"
    load=$(peak_kb S.dat)
    row() { # NAME KB COUNT
        echo "| $1 | $2 | $(per_value "$2" "$3") | $(per_value $(($2 - fixed)) "$3") | $(awk -v a="$2" -v b="$load" 'BEGIN { printf "%.2f", a / b }') |"
    }
    row "Load of $count" "$load" "$count"
    for k in 1 2 3 4 5 6; do
        length=$((count - k))
        head -n "$length" S.dat > T.dat
        row "Load of $length = $(factor "$length" | cut -d: -f2 | sed 's/^ //; s/ / x /g')" \
            "$(peak_kb T.dat)" "$length"
    done
    rm -f T.dat
    row "Six first differences of $count" "$(peak_kb S.dat 1028 1028 1028 1028 1028 1028)" "$count"
    rm -f S.dat
done
