#!/usr/bin/python3
"""Whole-process comparison of the regression command with a statsmodels + pandas script.

Writes y.dat and x1.dat ... x10.dat (10^6 values each, one a line, CR LF) into a scratch folder,
then runs, each REPEAT times and keeping the fastest:
  - quilmor --batch: add the eleven files, select y.dat, the trend switched off (command 3001;
    the default settings have the trend and the intercept on), command 1011 (the report
    "Quilmor.txt", "QLstima.dat" and "QLresid.dat" written): the ten regressors and an
    intercept, the model the peer fits;
  - the peer: pandas.read_csv of the eleven files, statsmodels OLS with a constant, the summary
    written as text and the fitted values and residuals written with "%f" and CR LF;
  - optionally a second quilmor binary (--before PATH), the program as it was before a change.
It prints the elapsed seconds and peak resident memory (/usr/bin/time) of each, and the ratios
quilmor / peer and quilmor / before, with the peak memory over the size of the data as doubles.

Usage: bench/compare_regression.py BUILD/quilmor [--before OLD/quilmor] [--rows N] [--repeat R]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

SERIES = 10

PEER = r"""
import sys
import numpy as np
import pandas as pd
import statsmodels.api as sm
folder, series = sys.argv[1], int(sys.argv[2])
y = pd.read_csv(folder + "/y.dat", header=None).iloc[:, 0]
x = pd.concat([pd.read_csv(folder + "/x%d.dat" % j, header=None).iloc[:, 0]
               for j in range(1, series + 1)], axis=1)
fit = sm.OLS(y, sm.add_constant(x)).fit()
with open(folder + "/peer.txt", "w") as f:
    f.write(str(fit.summary()))
np.savetxt(folder + "/peer_stima.dat", fit.fittedvalues.to_numpy(), fmt="%f", newline="\r\n")
np.savetxt(folder + "/peer_resid.dat", fit.resid.to_numpy(), fmt="%f", newline="\r\n")
"""


def write_data(folder, rows):
    rng = np.random.default_rng(12345)
    y = np.full(rows, 2.0)
    for j in range(1, SERIES + 1):
        x = 10.0 * rng.standard_normal(rows) + j
        y += j * 0.25 * x
        np.savetxt(os.path.join(folder, "x%d.dat" % j), x, fmt="%.10g", newline="\r\n")
    y += rng.standard_normal(rows)
    np.savetxt(os.path.join(folder, "y.dat"), y, fmt="%.10g", newline="\r\n")


def timed(command, env):
    """Elapsed seconds and peak resident kilobytes of one run of `command`."""
    out = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + command, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), out.stderr))
    seconds, kilobytes = out.stderr.strip().splitlines()[-1].split()
    return float(seconds), int(kilobytes)


def best(command, env, repeat):
    runs = [timed(command, env) for _ in range(repeat)]
    return min(r[0] for r in runs), min(r[1] for r in runs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quilmor")
    parser.add_argument("--before")
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    scratch = tempfile.mkdtemp(prefix="quilmor-regression-")
    try:
        data = os.path.join(scratch, "data")
        config = os.path.join(scratch, "config")
        os.mkdir(data)
        os.mkdir(config)
        write_data(data, args.rows)
        script = os.path.join(scratch, "run.quilmor-batch")
        with open(script, "w") as f:
            f.write("cd %s\n" % data)
            for name in ["y.dat"] + ["x%d.dat" % j for j in range(1, SERIES + 1)]:
                f.write("add %s\n" % name)
            f.write("select y.dat\ncommand 3001\ncommand 1011\n")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=config,
                   LC_ALL="C.UTF-8")

        peer = [sys.executable, "-c", PEER, data, str(SERIES)]
        results = {"quilmor": best([args.quilmor, "--batch", script], env, args.repeat),
                   "statsmodels+pandas": best(peer, env, args.repeat)}
        if args.before:
            results["quilmor before"] = best([args.before, "--batch", script], env, args.repeat)

        data_mb = args.rows * (SERIES + 1) * 8 / 1e6
        print("%d observations, %d regressors and an intercept; data as doubles %.0f MB"
              % (args.rows, SERIES, data_mb))
        for name, (seconds, kb) in results.items():
            print("%-20s %7.3f s  peak %7.1f MB  (%.2f x the data)"
                  % (name, seconds, kb / 1e3, kb / 1e3 / data_mb))
        ours = results["quilmor"][0]
        print("quilmor / statsmodels+pandas time: %.3f" % (ours / results["statsmodels+pandas"][0]))
        if args.before:
            print("quilmor / quilmor before time:     %.3f" % (ours / results["quilmor before"][0]))
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
