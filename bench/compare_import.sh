#!/usr/bin/env bash
# Whole-process comparison of the delimited-text import with R's data.table, in one interleaved
# run: a CSV file of 10^7 rows x 3 numeric columns under a header, imported by `quilmor --batch`
# (read, every column written as its series file, the first made current: its statistics,
# autocorrelation, spectrum and chart) against data.table's fread of the file and an fwrite of
# each column to a file of its own, on every core of the machine and pinned to two of them
# (taskset -c 0,1 unless QUILMOR_TWO_CORES says others). Each workload runs once per round, the
# fastest of the rounds is kept; prints the elapsed seconds, the peak resident memory and the
# ratios, as a Markdown table.
#
# data.table runs with setDTthreads(0), every core it is given. It installs nothing: without
# Rscript and data.table (Debian: r-base-core, r-cran-data.table) the script says so and stops.
# The file is written with awk (three random walks, "%.6f"), so no peer is needed to make it.
#
# Usage: bench/compare_import.sh BUILD/quilmor [ROUNDS]     (ROUNDS: 3 unless given)
# Environment: QUILMOR_BENCH_DIR, the scratch folder (a new one under /tmp unless given; it
# needs about 2 GB); QUILMOR_TWO_CORES, the two processors of the pinned runs (0,1 unless
# given).
set -euo pipefail
two_cores=${QUILMOR_TWO_CORES:-0,1}

program=${1:?usage: bench/compare_import.sh BUILD/quilmor [ROUNDS]}
rounds=${2:-3}
program=$(realpath "$program")
export QT_QPA_PLATFORM=offscreen
[ -x /usr/bin/time ] || { echo "compare_import: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }
command -v taskset >/dev/null 2>&1 || { echo "compare_import: taskset is needed (Debian package util-linux)" >&2; exit 2; }
if ! Rscript -e 'suppressMessages(library(data.table))' >/dev/null 2>&1; then
    echo "compare_import: Rscript with data.table is needed (r-base-core, r-cran-data.table)" >&2
    exit 2
fi

scratch=${QUILMOR_BENCH_DIR:-$(mktemp -d /tmp/quilmor-import-XXXXXX)}
mkdir -p "$scratch"
cleanup() { [ -n "${QUILMOR_BENCH_DIR:-}" ] || rm -rf "$scratch"; }
trap cleanup EXIT
cd "$scratch"
mkdir -p quilmor peer

rows=10000000
if [ ! -f table.csv ]; then
    echo "compare_import: writing the file of $rows rows in $scratch" >&2
    awk -v n="$rows" 'BEGIN { srand(20270103); a = 0; b = 100; c = -50
        print "Prezzo,Volume,Indice"
        for (i = 0; i < n; i++) {
            a += rand() - 0.5; b += 10 * (rand() - 0.5); c += 0.01 * (rand() - 0.5)
            printf "%.6f,%.6f,%.6f\n", a, b, c } }' > table.csv
fi

printf 'import ../table.csv replace\n' > quilmor/import.qb
cat > peer/import.R <<'EOF'
suppressMessages(library(data.table))
setDTthreads(0)
d <- fread("../table.csv")
for (name in names(d)) fwrite(d[, name, with = FALSE], paste0(toupper(name), ".csv"), col.names = FALSE)
EOF

declare -A best_time best_memory
run() { # KEY FOLDER COMMAND...
    local key=$1 folder=$2
    shift 2
    if ! (cd "$folder" && /usr/bin/time -o ../time.out -f '%e %M' "$@" > /dev/null 2>&1); then
        echo "compare_import: failed: $*" >&2
        return 0
    fi
    local out
    out=$(tail -1 time.out)
    local t=${out% *} m=${out#* }
    if [ -z "${best_time[$key]:-}" ] || awk -v a="$t" -v b="${best_time[$key]}" 'BEGIN { exit !(a < b) }'; then
        best_time[$key]=$t
    fi
    if [ -z "${best_memory[$key]:-}" ] || [ "$m" -lt "${best_memory[$key]}" ]; then
        best_memory[$key]=$m
    fi
}

for round in $(seq 1 "$rounds"); do
    echo "compare_import: round $round of $rounds" >&2
    run "quilmor all" quilmor "$program" --batch import.qb
    run "R all" peer Rscript import.R
    run "quilmor two" quilmor taskset -c "$two_cores" "$program" --batch import.qb
    run "R two" peer taskset -c "$two_cores" Rscript import.R
done

seconds() { printf '%.2f s' "${best_time[$1]}"; }
mib() { awk -v k="${best_memory[$1]}" 'BEGIN { printf "%.0f MiB", k / 1024 }'; }
ratio() { awk -v a="${best_time[$1]}" -v b="${best_time[$2]}" 'BEGIN { printf "%.2f", a / b }'; }

echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; best of $rounds rounds"
echo
echo "| Import of 10^7 rows x 3 columns | quilmor | data.table fread + fwrite | Ratio |"
echo "|---|---|---|---|"
echo "| $(nproc) cores | $(seconds "quilmor all"), $(mib "quilmor all") | $(seconds "R all"), $(mib "R all") | $(ratio "quilmor all" "R all") |"
echo "| 2 cores (taskset -c $two_cores) | $(seconds "quilmor two"), $(mib "quilmor two") | $(seconds "R two"), $(mib "R two") | $(ratio "quilmor two" "R two") |"
