#!/usr/bin/python3
"""Whole-process comparison of the seasonal ARIMA fit and the automatic order with the peers.

The series: log(AirPassengers) (144 values, from the tests' data) and airline-model series of
10^4 and 10^6 values, (1 - B)(1 - B^12) y_t = (1 - 0.4 B)(1 - 0.6 B^12) e_t, e_t ~ N(0, 0.037^2)
(written with "%.10g" and CR LF). Each workload runs REPEAT times in one interleaved run and the
fastest is kept:
  - the airline model (0,1,1)(0,1,1)_12 fitted with 24 forecasts: quilmor --batch "model 0 1 1
    0 1 1 12 forecast 24", statsmodels' SARIMAX(...).fit() with get_forecast(24), R's arima()
    with predict(n.ahead = 24);
  - the automatic order with d = 1, D = 1, s = 12: quilmor "model auto 1 1 12" (every model with
    p, q <= 5, P, Q <= 2, p + q + P + Q <= 8), R's forecast::auto.arima on the same space
    searched the same way (stepwise = FALSE, approximation = FALSE) and in its default stepwise
    walk.
It prints the elapsed seconds (/usr/bin/time) of each, the ratios quilmor / peer, and the
log-likelihood and the estimates each tool reports, to compare the maxima reached (R's arima
reports a likelihood with an approximate diffuse start, statsmodels' SARIMAX its own).

A missing peer (no statsmodels for /usr/bin/python3, no Rscript, no R package forecast) is left
out. A run over --timeout seconds is stopped and reported as such.

Usage: bench/compare_arima.py BUILD/quilmor [--sizes 144,10000,1000000] [--repeat R]
                              [--timeout SECONDS] [--no-search]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
AIRPASS = os.path.join(HERE, "..", "tests", "engine", "timeseries", "data", "AIRPASS.DAT")

STATSMODELS = r"""
import sys, warnings
import numpy as np
from statsmodels.tsa.statespace.sarimax import SARIMAX
warnings.simplefilter("ignore")
y = np.loadtxt(sys.argv[1])
fit = SARIMAX(y, order=(0, 1, 1), seasonal_order=(0, 1, 1, 12)).fit(disp=False)
fit.get_forecast(24).summary_frame()
print("loglik %.10f" % fit.llf)
print("ma1 %.10f" % fit.params[0])
print("sma1 %.10f" % fit.params[1])
"""

R_ARIMA = r"""
y <- scan(commandArgs(TRUE)[1], quiet = TRUE)
fit <- arima(y, order = c(0, 1, 1), seasonal = list(order = c(0, 1, 1), period = 12))
p <- predict(fit, n.ahead = 24)
cat(sprintf("loglik %.10f\nma1 %.10f\nsma1 %.10f\n", fit$loglik, coef(fit)[1], coef(fit)[2]))
"""

R_AUTO = r"""
suppressMessages(library(forecast))
args <- commandArgs(TRUE)
y <- ts(scan(args[1], quiet = TRUE), frequency = 12)
exhaustive <- args[2] == "exhaustive"
fit <- auto.arima(y, d = 1, D = 1, max.p = 5, max.q = 5, max.P = 2, max.Q = 2, max.order = 8,
                  stepwise = !exhaustive, approximation = !exhaustive,
                  parallel = exhaustive, num.cores = NULL)
o <- arimaorder(fit)
cat(sprintf("model (%d,%d,%d)(%d,%d,%d)\naicc %.10f\nloglik %.10f\n", o[1], o[2], o[3], o[4],
            o[5], o[6], fit$aicc, fit$loglik))
"""


def airline_series(n, seed):
    rng = np.random.default_rng(seed)
    burn = 200
    e = 0.037 * rng.standard_normal(n + burn)
    w = e.copy()
    w[1:] -= 0.4 * e[:-1]
    w[12:] -= 0.6 * e[:-12]
    w[13:] += 0.24 * e[:-13]
    x = np.full(n + burn, 5.0)
    for t in range(13, n + burn):
        x[t] = w[t] + x[t - 1] + x[t - 12] - x[t - 13]
    return x[burn:]


def timed(command, env, timeout):
    """Elapsed seconds and standard output of one run, or (None, reason)."""
    try:
        out = subprocess.run(["/usr/bin/time", "-f", "%e"] + command, env=env, timeout=timeout,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    except subprocess.TimeoutExpired:
        return None, "over %d s" % timeout
    if out.returncode != 0:
        # The last line is /usr/bin/time's; the one before it says what went wrong.
        lines = out.stderr.strip().splitlines()[:-1]
        return None, "failed (exit %d%s)" % (out.returncode, ": " + lines[-1] if lines else "")
    return float(out.stderr.strip().splitlines()[-1]), out.stdout


def quilmor_numbers(text):
    keys = dict(re.findall(r"^(\w+(?:\[\d+\])?): (.*)$", text, re.M))
    names = [keys.get("parameter[%d]" % i) for i in (1, 2, 3)]
    found = {"loglik": keys.get("log_likelihood"), "aicc": keys.get("aicc"),
             "model": keys.get("order")}
    for i, name in enumerate(names, start=1):
        if name:
            found[name] = keys.get("estimate[%d]" % i)
    return found


def peer_numbers(text):
    return dict(re.findall(r"^(\w+) (.*)$", text, re.M))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quilmor")
    parser.add_argument("--sizes", default="144,10000,1000000")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--timeout", type=int, default=1800)
    parser.add_argument("--no-search", action="store_true")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    quilmor = os.path.realpath(args.quilmor)

    have_statsmodels = subprocess.run(
        ["/usr/bin/python3", "-c", "import statsmodels"], capture_output=True).returncode == 0
    have_r = shutil.which("Rscript") is not None
    have_forecast = have_r and subprocess.run(
        ["Rscript", "-e", "library(forecast)"], capture_output=True).returncode == 0

    scratch = tempfile.mkdtemp(prefix="quilmor-arima-")
    try:
        config = os.path.join(scratch, "config")
        os.mkdir(config)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=config,
                   LC_ALL="C.UTF-8")
        for name, text in (("peer_sm.py", STATSMODELS), ("peer_arima.R", R_ARIMA),
                           ("peer_auto.R", R_AUTO)):
            with open(os.path.join(scratch, name), "w") as f:
                f.write(text)
        workloads = []  # (label, size, tool, command, parse)
        for n in sizes:
            data = os.path.join(scratch, "y%d.dat" % n)
            if n == 144:
                y = np.log(np.loadtxt(AIRPASS))
            else:
                y = airline_series(n, 1949)
            np.savetxt(data, y, fmt="%.10g", newline="\r\n")
            for label, statement in (("airline", "model 0 1 1 0 1 1 12 forecast 24"),
                                     ("search", "model auto 1 1 12 forecast 24")):
                if label == "search" and args.no_search:
                    continue
                script = os.path.join(scratch, "%s%d.qb" % (label, n))
                with open(script, "w") as f:
                    f.write("cd %s\nadd y%d.dat\nselect y%d.dat\n%s\nprint model\n"
                            % (scratch, n, n, statement))
                workloads.append((label, n, "quilmor", [quilmor, "--batch", script],
                                  quilmor_numbers))
                if label == "airline":
                    if have_statsmodels:
                        workloads.append((label, n, "statsmodels SARIMAX",
                                          ["/usr/bin/python3", os.path.join(scratch, "peer_sm.py"),
                                           data], peer_numbers))
                    if have_r:
                        workloads.append((label, n, "R arima",
                                          ["Rscript", os.path.join(scratch, "peer_arima.R"), data],
                                          peer_numbers))
                elif have_forecast:
                    for how in ("exhaustive", "stepwise"):
                        workloads.append((label, n, "R auto.arima " + how,
                                          ["Rscript", os.path.join(scratch, "peer_auto.R"), data,
                                           how], peer_numbers))

        best = {}
        for round_ in range(args.repeat):
            print("compare_arima: round %d of %d" % (round_ + 1, args.repeat), file=sys.stderr)
            for label, n, tool, command, parse in workloads:
                key = (label, n, tool)
                if key in best and best[key][0] is None:
                    continue  # timed out or failed once: not again
                seconds, out = timed(command, env, args.timeout)
                if seconds is None:
                    best[key] = (None, out)
                elif key not in best or seconds < best[key][0]:
                    best[key] = (seconds, parse(out))

        print("Machine: %d cores, load average %s at the end; best of %d rounds"
              % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3]), args.repeat))
        print()
        print("| Workload | N | Tool | Time | quilmor / tool | Log-likelihood | Estimates |")
        print("|---|---|---|---|---|---|---|")
        for label, n, tool, _, _ in workloads:
            seconds, numbers = best[(label, n, tool)]
            ours = best[(label, n, "quilmor")][0]
            if seconds is None:
                print("| %s | %d | %s | %s | | | |" % (label, n, tool, numbers))
                continue
            ratio = "%.3f" % (ours / seconds) if ours is not None and seconds > 0 else ""
            if label == "airline":
                estimates = "ma1 %s, sma1 %s" % (numbers.get("ma1"), numbers.get("sma1"))
            else:
                estimates = "%s, AICc %s" % (numbers.get("model"), numbers.get("aicc"))
            print("| %s | %d | %s | %.2f s | %s | %s | %s |"
                  % (label, n, tool, seconds, ratio, numbers.get("loglik"), estimates))
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
