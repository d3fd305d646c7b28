#!/usr/bin/env bash
# Whole-process comparison of loading long series with the peers that do the same work: pandas
# with statsmodels and numpy (/usr/bin/python3) and R, on the same generated files, in one
# interleaved run (every workload of every tool once per round, the fastest of the rounds kept).
# Prints elapsed seconds, peak resident memory and the ratios, as a Markdown table.
#
# A load is what selecting a series does in the program: read the file, the statistics, the
# full autocorrelation (every lag), the spectrum at every frequency index, the ranking of the
# waves and the line chart. The peers read with pandas.read_csv (or R's scan), compute the mean
# and variance, statsmodels' acf(fft=True) of every lag (or the same from R's fft), the
# periodogram with numpy's rfft (or R's fft) and a stable argsort (order) of it.
#
# Lengths with a large prime factor take other transforms than 10^7 = 2^7 5^7, so three of them
# are timed against it: 9,999,998 = 2 x 4,999,999 (a prime), 9,999,999 = 3^2 x 239 x 4649 and
# the prime 9,999,991 (the first values of the same sequence).
#
# An import is a CSV file of 10^7 rows and three numeric columns made into three series files:
# the batch statement import; pandas read_csv then each column written with to_csv ("%f", CR LF);
# R's data.table fread then fwrite of each column, when the package is installed.
#
# Every workload runs twice a round: on every core, and pinned to two (taskset -c 0,1 unless
# QUILMOR_TWO_CORES says others); the table is printed for each.
#
# It installs nothing: a peer that is missing (no /usr/bin/python3 with pandas, numpy and
# statsmodels; no Rscript) is left out of the table. The files are written with awk (a random
# walk with noise, "%f" and CR LF as the program writes them), so no peer is needed to make them.
#
# Usage: bench/compare_peers.sh BUILD/quilmor [ROUNDS]     (ROUNDS: 3 unless given)
# Environment: QUILMOR_BENCH_DIR, the scratch folder (a new one under /tmp unless given; it
# needs about 1.3 GB); QUILMOR_TWO_CORES, the two processors of the pinned runs (0,1 unless
# given).
set -euo pipefail
two_cores=${QUILMOR_TWO_CORES:-0,1}

program=${1:?usage: bench/compare_peers.sh BUILD/quilmor [ROUNDS]}
rounds=${2:-3}
program=$(realpath "$program")
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=offscreen
[ -x /usr/bin/time ] || { echo "compare_peers: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }

scratch=${QUILMOR_BENCH_DIR:-$(mktemp -d /tmp/quilmor-peers-XXXXXX)}
mkdir -p "$scratch"
cleanup() { [ -n "${QUILMOR_BENCH_DIR:-}" ] || rm -rf "$scratch"; }
trap cleanup EXIT
cd "$scratch"

have_python=0
if /usr/bin/python3 -c 'import numpy, pandas, statsmodels' 2>/dev/null; then have_python=1; fi
have_r=0
if command -v Rscript >/dev/null 2>&1; then have_r=1; fi
have_data_table=0
if [ $have_r = 1 ] && Rscript -e 'library(data.table)' >/dev/null 2>&1; then have_data_table=1; fi
have_taskset=0
if command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -ge 2 ]; then have_taskset=1; fi

# The series files: COUNT values of a random walk with noise, "%f" and CR LF.
make_series() { # NAME COUNT
    [ -f "$1.dat" ] && return
    awk -v n="$2" 'BEGIN { srand(20261222); w = 0
        for (i = 0; i < n; i++) { w += rand() - 0.5; printf "%f\r\n", w + 10 * (rand() - 0.5) } }' \
        > "$1.dat"
}
echo "compare_peers: writing the series files in $scratch" >&2
make_series M1 1000000
make_series M10 10000000
make_series M10B 9999998
make_series M10C 9999999
make_series M10P 9999991
# The table to import: a header, then 10^7 rows of three columns, "%f" and CR LF.
if [ ! -f T10.csv ]; then
    awk -v n=10000000 'BEGIN { srand(20261223); printf "Prezzo,Quantita,Totale\r\n"
        for (i = 0; i < n; i++)
            printf "%f,%f,%f\r\n", 1000 * rand(), int(100 * rand()), 1e5 * (rand() - 0.5) }' \
        > T10.csv
fi

batch_script() { # FILE NAME COMMANDS...
    local file=$1 name=$2
    shift 2
    { printf 'add %s.dat\nselect %s.dat\n' "$name" "$name"
      for c in "$@"; do printf 'command %s\n' "$c"; done; } > "$file"
}
batch_script load1.qb M1
batch_script load10.qb M10
batch_script load10b.qb M10B
batch_script load10c.qb M10C
batch_script load10p.qb M10P
batch_script spectrum10.qb M10 1013
batch_script differences10.qb M10 1028 1028 1028 1028 1028 1028
mkdir -p import
printf 'import ../T10.csv replace\n' > import/import10.qb

cat > peer.py <<'EOF'
import sys
import numpy as np
import pandas as pd
from statsmodels.tsa.stattools import acf
x = pd.read_csv(sys.argv[1], header=None).iloc[:, 0].to_numpy()
n = len(x)
mean, variance = x.mean(), x.var(ddof=1)
r = acf(x, nlags=n - 1, fft=True)
d = x - mean
q = float(d @ d)
s = 0.5 + (np.abs(np.fft.rfft(d))[1:n // 2 + 1] ** 2 - q) / (2 * q)
waves = np.argsort(s, kind="stable") + 1
EOF
cat > peer.R <<'EOF'
x <- scan(commandArgs(TRUE)[1], quiet = TRUE)
n <- length(x)
m <- mean(x); v <- var(x)
d <- x - m
q <- sum(d * d)
size <- nextn(2 * n)
r <- Re(fft(Mod(fft(c(d, rep(0, size - n))))^2, inverse = TRUE))[1:n] / size / q
s <- 0.5 + (Mod(fft(d))[2:(n %/% 2 + 1)]^2 - q) / (2 * q)
waves <- order(s, method = "radix")
EOF

cat > import.py <<'EOF'
import sys
import pandas as pd
table = pd.read_csv(sys.argv[1])
for name in table.columns:
    table[[name]].to_csv(name + ".py.dat", header=False, index=False, float_format="%f",
                         lineterminator="\r\n")
EOF
cat > import.R <<'EOF'
library(data.table)
table <- fread(commandArgs(TRUE)[1])
for (name in names(table))
    fwrite(table[, name, with = FALSE], paste0(name, ".R.dat"), col.names = FALSE, eol = "\r\n")
EOF

declare -A best_time best_memory
# The pass a run belongs to: "" on every core, " 2" pinned to two (the prefix in `pin`).
suffix=""
pin=()
run() { # KEY COMMAND...
    local key=$1$suffix
    shift
    if ! /usr/bin/time -o "$scratch/time.out" -f '%e %M' "${pin[@]}" "$@" > /dev/null 2>&1; then
        echo "compare_peers: failed: $*" >&2
        return 0
    fi
    local out
    out=$(tail -1 "$scratch/time.out")
    local t=${out% *} m=${out#* }
    if [ -z "${best_time[$key]:-}" ] || awk -v a="$t" -v b="${best_time[$key]}" 'BEGIN { exit !(a < b) }'; then
        best_time[$key]=$t
    fi
    if [ -z "${best_memory[$key]:-}" ] || [ "$m" -lt "${best_memory[$key]}" ]; then
        best_memory[$key]=$m
    fi
}

passes=("")
[ $have_taskset = 1 ] && passes+=(" 2")
for round in $(seq 1 "$rounds"); do
  for suffix in "${passes[@]}"; do
    if [ -n "$suffix" ]; then pin=(taskset -c "$two_cores"); else pin=(); fi
    echo "compare_peers: round $round of $rounds${suffix:+, on 2 cores}" >&2
    for size in 1 10; do
        run "quilmor load$size" "$program" --batch "load$size.qb"
        [ $have_python = 1 ] && run "python load$size" /usr/bin/python3 peer.py "M$size.dat"
        [ $have_r = 1 ] && run "R load$size" Rscript peer.R "M$size.dat"
    done
    run "quilmor load10b" "$program" --batch load10b.qb
    run "quilmor load10c" "$program" --batch load10c.qb
    run "quilmor load10p" "$program" --batch load10p.qb
    run "quilmor spectrum10" "$program" --batch spectrum10.qb
    run "quilmor differences10" "$program" --batch differences10.qb
    cd import
    run "quilmor import10" "$program" --batch import10.qb
    [ $have_python = 1 ] && run "python import10" /usr/bin/python3 ../import.py ../T10.csv
    [ $have_data_table = 1 ] && run "R import10" Rscript ../import.R ../T10.csv
    cd "$scratch"
  done
done

seconds() { printf '%.2f s' "${best_time[$1]}"; }
mib() { awk -v k="${best_memory[$1]}" 'BEGIN { printf "%.0f MiB", k / 1024 }'; }
ratio() { awk -v a="${best_time[$1]}" -v b="${best_time[$2]}" 'BEGIN { printf "%.2f", a / b }'; }
per_value() { awk -v k="${best_memory[$1]}" -v n="$2" 'BEGIN { printf "%.0f bytes per value", k * 1024 / n }'; }

echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; best of $rounds rounds"
echo
table() { # SUFFIX: the pass, "" on every core, " 2" on two
    local s=$1
    echo "| Workload | quilmor | Peer | Ratio |"
    echo "|---|---|---|---|"
    for size in 1 10; do
        label="Load 10^6"
        [ $size = 10 ] && label="Load 10^7"
        line="| $label (read, statistics, full ACF, spectrum, ranking, chart) | $(seconds "quilmor load$size$s"), $(mib "quilmor load$size$s")"
        [ $size = 10 ] && line="$line ($(per_value "quilmor load$size$s" 10000000))"
        if [ $have_python = 1 ]; then
            echo "$line | pandas + statsmodels acf(fft) + rfft $(seconds "python load$size$s"), $(mib "python load$size$s") | $(ratio "quilmor load$size$s" "python load$size$s") |"
        else
            echo "$line | pandas + statsmodels: not installed | |"
        fi
        if [ $have_r = 1 ]; then
            echo "| $label | | R scan + fft + order $(seconds "R load$size$s"), $(mib "R load$size$s") | $(ratio "quilmor load$size$s" "R load$size$s") |"
        fi
    done
    echo "| Load 10^7 then the spectrum chart (1013) | $(seconds "quilmor spectrum10$s"), $(mib "quilmor spectrum10$s") | the load alone $(seconds "quilmor load10$s") | $(ratio "quilmor spectrum10$s" "quilmor load10$s") × the load |"
    echo "| 10^7, six first differences in a row | $(seconds "quilmor differences10$s"), peak $(mib "quilmor differences10$s") | the load's peak $(mib "quilmor load10$s") | $(awk -v a="${best_memory["quilmor differences10$s"]}" -v b="${best_memory["quilmor load10$s"]}" 'BEGIN { printf "%.2f", a / b }') × the load's peak |"
    echo "| Load of 9,999,998 values / 10^7 | $(seconds "quilmor load10b$s"), $(mib "quilmor load10b$s") | $(seconds "quilmor load10$s"), $(mib "quilmor load10$s") | $(ratio "quilmor load10b$s" "quilmor load10$s") |"
    echo "| Load of 9,999,999 = 3^2 x 239 x 4649 values / 10^7 | $(seconds "quilmor load10c$s"), $(mib "quilmor load10c$s") | $(seconds "quilmor load10$s"), $(mib "quilmor load10$s") | $(ratio "quilmor load10c$s" "quilmor load10$s") |"
    echo "| Load of 9,999,991 (a prime) values / 10^7 | $(seconds "quilmor load10p$s"), $(mib "quilmor load10p$s") | $(seconds "quilmor load10$s"), $(mib "quilmor load10$s") | $(ratio "quilmor load10p$s" "quilmor load10$s") |"
    local import="| Import 10^7 rows x 3 columns (three series files) | $(seconds "quilmor import10$s"), $(mib "quilmor import10$s")"
    if [ $have_python = 1 ]; then
        echo "$import | pandas read_csv + to_csv $(seconds "python import10$s"), $(mib "python import10$s") | $(ratio "quilmor import10$s" "python import10$s") |"
    else
        echo "$import | pandas: not installed | |"
    fi
    if [ $have_data_table = 1 ]; then
        echo "| Import 10^7 x 3 | | data.table fread + fwrite $(seconds "R import10$s"), $(mib "R import10$s") | $(ratio "quilmor import10$s" "R import10$s") |"
    fi
}

table ""
if [ $have_taskset = 1 ]; then
    echo
    echo "Pinned to two cores (taskset -c $two_cores):"
    echo
    table " 2"
fi
if [ $have_python = 1 ] && [ -f "$here/compare_regression.py" ]; then
    echo
    echo "Regression 10^6 x (intercept + 10), by bench/compare_regression.py:"
    /usr/bin/python3 "$here/compare_regression.py" "$program" --repeat "$rounds" || true
    if [ $have_taskset = 1 ]; then
        echo
        echo "The same pinned to two cores (taskset -c $two_cores):"
        taskset -c "$two_cores" /usr/bin/python3 "$here/compare_regression.py" "$program" --repeat "$rounds" || true
    fi
fi
