#!/usr/bin/python3
"""The best LRE any method can reach on the NIST StRD linear sets held in doubles (the ceiling):
the exact least squares solution of the double-rounded columns (the powers x^d built in double by
numpy.power, as std::pow builds them), computed in rational arithmetic, against the certified
values; LRE = -log10(|c - v| / |v|), capped at 15. The test test_nist prints the LREs reached.

Usage: bench/nist_ceilings.py [NIST_FOLDER]   (default tests/engine/regression/data/nist)
"""
import math
import os
import sys
from decimal import Decimal, getcontext
from fractions import Fraction

import numpy as np

getcontext().prec = 60
HERE = os.path.dirname(os.path.abspath(__file__))
SETS = ["norris", "pontius", "noint1", "noint2", "filip", "longley",
        "wampler1", "wampler2", "wampler3", "wampler4", "wampler5"]


def certified(folder):
    c = {}
    for line in open(os.path.join(folder, "certified.txt")):
        if ":" in line:
            k, v = line.split(":", 1)
            c[k.strip()] = v.strip()
    return c


def column(folder, name):
    return [float(line) for line in open(os.path.join(folder, name))]


def lre(value, reference):
    reference = Fraction(reference)
    err = abs(value - reference) / abs(reference) if reference != 0 else abs(value)
    if err == 0:
        return 15.0
    return min(15.0, -math.log10(float(err)))


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for j in range(n):
        r = next(i for i in range(j, n) if m[i][j] != 0)
        m[j], m[r] = m[r], m[j]
        for i in range(n):
            if i != j and m[i][j] != 0:
                f = m[i][j] / m[j][j]
                m[i] = [m[i][c] - f * m[j][c] for c in range(n + 1)]
    return [m[i][n] / m[i][i] for i in range(n)]


def sqrt(f):
    """The square root of a rational, to 60 digits."""
    return Fraction((Decimal(f.numerator) / Decimal(f.denominator)).sqrt())


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "tests", "engine",
                                                              "regression", "data", "nist")
    print("%-10s %-12s %s" % ("dataset", "statistic", "ceiling"))
    for s in SETS:
        folder = os.path.join(root, s)
        c = certified(folder)
        y = [Fraction(v) for v in column(folder, "y.dat")]
        n = len(y)
        cols = []
        if c["intercept"] == "yes":
            cols.append([1.0] * n)
        if "degree" in c:
            x = np.array(column(folder, "x.dat"))
            cols += [list(np.power(x, d)) for d in range(1, int(c["degree"]) + 1)]
        else:
            j = 1
            while os.path.exists(os.path.join(folder, "x%d.dat" % j)):
                cols.append(column(folder, "x%d.dat" % j))
                j += 1
        x = [[Fraction(col[i]) for col in cols] for i in range(n)]
        p = len(cols)
        xtx = [[sum(x[i][a] * x[i][b] for i in range(n)) for b in range(p)] for a in range(p)]
        xty = [sum(x[i][a] * y[i] for i in range(n)) for a in range(p)]
        beta = solve(xtx, xty)
        resid = [y[i] - sum(x[i][j] * beta[j] for j in range(p)) for i in range(n)]
        sse = sum(e * e for e in resid)
        s2 = sse / (n - p)
        first = 0 if c["intercept"] == "yes" else 1
        inv = [solve(xtx, [Fraction(int(i == j)) for i in range(p)]) for j in range(p)]
        worst = {"b": 15.0, "se_b": 15.0}
        for j in range(p):
            worst["b"] = min(worst["b"], lre(beta[j], c["b%d" % (j + first)]))
            se = sqrt(s2 * inv[j][j])
            worst["se_b"] = min(worst["se_b"], lre(se, c["se_b%d" % (j + first)]))
        if c["intercept"] == "yes":
            mean = sum(y) / n
            sst = sum((v - mean) ** 2 for v in y)
        else:
            sst = sum(v * v for v in y)
        print("%-10s %-12s %.1f" % (s, "b (min)", worst["b"]))
        print("%-10s %-12s %.1f" % (s, "se_b (min)", worst["se_b"]))
        print("%-10s %-12s %.1f" % (s, "residual_sd", lre(sqrt(s2), c["residual_sd"])))
        print("%-10s %-12s %.1f" % (s, "r_squared", lre(1 - sse / sst, c["r_squared"])))


if __name__ == "__main__":
    main()
