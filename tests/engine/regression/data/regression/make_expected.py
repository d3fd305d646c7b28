#!/usr/bin/python3
# Writes the input series and the expected report and result files of each regression case.
#
# The expected numbers come from a second, independent implementation of the run in plain
# Python: the same order of operations (Welford statistics, cross products summed in increasing
# order, Gauss-Jordan exchange steps, per-term residual variance), so that every double, and so
# every printed digit and the sign of a printed zero, is the one the program must produce. Each
# finite result is also checked against numpy (least squares, covariance, correlation) before
# anything is written. Run from any folder: /usr/bin/python3 make_expected.py
import math
import os
import random

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
EPS = 2.0 ** -52


def mat_mul(a, b, m, k, n):
    c = [0.0] * (m * n)
    for i in range(m):
        for j in range(n):
            s = 0.0
            for l in range(k):
                s += a[i * k + l] * b[l * n + j]
            c[i * n + j] = s
    return c


def transpose(a, rows, cols):
    return [a[i * cols + j] for j in range(cols) for i in range(rows)]


def invert(n, a):
    if n <= 0:
        return None
    w = list(a)
    p = list(range(n))
    norm = 0.0
    for i in range(n):
        s = 0.0
        for j in range(n):
            s += abs(w[i * n + j])
        if s > norm:
            norm = s
    tol = EPS * norm
    for j in range(n):
        r, h = j, abs(w[j * n + j])
        for k in range(j + 1, n):
            if abs(w[k * n + j]) > h:
                r, h = k, abs(w[k * n + j])
        if not (h >= tol) or h == 0.0:
            return None
        if r > j:
            for c in range(n):
                w[j * n + c], w[r * n + c] = w[r * n + c], w[j * n + c]
            p[j], p[r] = p[r], p[j]
        q = 1.0 / w[j * n + j]
        for m in range(n):
            w[m * n + j] *= q
        w[j * n + j] = q
        for c in range(n):
            if c == j:
                continue
            wjc = w[j * n + c]
            for m in range(n):
                if m != j:
                    w[m * n + c] -= w[m * n + j] * wjc
            w[j * n + c] = -q * wjc
    for k in range(n):
        buf = [0.0] * n
        for l in range(n):
            buf[p[l]] = w[k * n + l]
        w[k * n:(k + 1) * n] = buf
    return w


def div(a, b):
    """IEEE division, as the program's doubles divide."""
    try:
        return a / b
    except ZeroDivisionError:
        if a != a or a == 0.0:
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)


def welford(col):
    mn = mx = mean = col[0]
    m = 0.0
    for i in range(1, len(col)):
        x = col[i]
        if x > mx:
            mx = x
        if x < mn:
            mn = x
        d = x - mean
        mean = mean + d / (i + 1)
        m = m + d * (x - mean)
    var = div(m, len(col) - 1.0)
    return mn, mx, mean, var, math.sqrt(var) if var == var else math.nan


def run(dep, others, intercept, trend, corr_only):
    """dep and others: (name, values). Answers a dict of everything the report shows."""
    names = [dep[0]] + (["Intercetta"] if intercept else []) + (["Trend"] if trend else [])
    names += [o[0] for o in others]
    k = len(names)
    p = k - 1
    n = min([len(dep[1])] + [len(o[1]) for o in others])
    assert p < n
    cols = [dep[1][:n]]
    if intercept:
        cols.append([1.0] * n)
    if trend:
        cols.append([float(i + 1) for i in range(n)])
    cols += [o[1][:n] for o in others]
    d = [cols[j][i] for i in range(n) for j in range(k)]
    stats = [welford(c) for c in cols]
    s = mat_mul(transpose(d, n, k), d, k, n, k)
    ic = 1 if intercept else -1
    cov, cor = list(s), list(s)
    for a in range(k):
        for b in range(k):
            if a != ic and b != ic:
                cov[a * k + b] = div(s[a * k + b] - n * stats[a][2] * stats[b][2], n - 1.0)
                cor[a * k + b] = div(cov[a * k + b], stats[a][4] * stats[b][4])
    res = dict(names=names, n=n, p=p, ic=ic, stats=stats, cov=cov, cor=cor, k=k,
               corr_only=corr_only, fitted=None, b0=0 if intercept else 1)
    # numpy cross-checks of the statistics and of the variable matrices
    shown = [j for j in range(k) if j != ic]
    data = np.array([cols[j] for j in shown])
    ncov = np.cov(data) if len(shown) > 1 else np.array([[np.var(data[0], ddof=1)]])
    for ia, a in enumerate(shown):
        assert math.isclose(stats[a][2], np.mean(cols[a]), rel_tol=1e-12, abs_tol=1e-12)
        for ib, b in enumerate(shown):
            assert math.isclose(cov[a * k + b], ncov[ia, ib], rel_tol=1e-9, abs_tol=1e-9), (a, b)
            if stats[a][4] > 0 and stats[b][4] > 0:
                ref = ncov[ia, ib] / math.sqrt(ncov[ia, ia] * ncov[ib, ib])
                assert math.isclose(cor[a * k + b], ref, rel_tol=1e-9, abs_tol=1e-9)
    if corr_only:
        return res
    y = cols[0]
    x = [d[i * k + j] for i in range(n) for j in range(1, k)]
    xt = transpose(x, n, p)
    a_inv = invert(p, mat_mul(xt, x, p, n, p))
    if a_inv is None:
        return res
    proj = mat_mul(a_inv, xt, p, p, n)
    beta = mat_mul(proj, y, p, n, 1)
    fitted = mat_mul(x, beta, n, p, 1)
    resid = [-1.0 * fitted[i] + y[i] for i in range(n)]
    s2 = 0.0
    mean_y, m_y = y[0], 0.0
    for i in range(n):
        s2 += resid[i] * resid[i] / (n - p)
        if i >= 1:
            dd = y[i] - mean_y
            mean_y = mean_y + dd / (i + 1)
            m_y = m_y + dd * (y[i] - mean_y)
    r2 = 1.0 - div(s2, m_y / (n - 1.0))
    v = [s2 * e for e in a_inv]
    se = [math.sqrt(v[j * p + j]) for j in range(p)]
    t = [div(beta[j], se[j]) for j in range(p)]
    pc = [div(v[a * p + b], math.sqrt(v[a * p + a] * v[b * p + b]))
          for a in range(p) for b in range(p)]
    # numpy cross-checks of the fit
    xm = np.array(x).reshape(n, p)
    nb, _, _, _ = np.linalg.lstsq(xm, np.array(y), rcond=None)
    for j in range(p):
        assert math.isclose(beta[j], nb[j], rel_tol=1e-9, abs_tol=1e-9)
    ne = np.array(y) - xm @ nb
    ns2 = float(ne @ ne) / (n - p)
    assert math.isclose(s2, ns2, rel_tol=1e-8, abs_tol=1e-12)
    nv = ns2 * np.linalg.inv(xm.T @ xm)
    for j in range(p):
        assert math.isclose(se[j], math.sqrt(nv[j, j]), rel_tol=1e-8)
    assert math.isclose(r2, 1 - ns2 / np.var(y, ddof=1), rel_tol=1e-8, abs_tol=1e-12)
    res.update(fitted=fitted, resid=resid, r2=r2, beta=beta, se=se, t=t, pc=pc)
    return res


def num(width, prec, x):
    if math.isnan(x):
        return "%*s" % (width, "nan")
    if math.isinf(x):
        return "%*s" % (width, "inf" if x > 0 else "-inf")
    return "%*.*f" % (width, prec, x)


def report(r):
    out = []
    w = out.append
    names, k = r["names"], r["k"]
    if not r["corr_only"]:
        w("Analisi di regressione sulla variabile %s," % names[0])
    w("Numero osservazioni %i\n" % r["n"])
    w("%12s\t%12s\t%12s\t%12s\t%12s\t%12s\n" % ("Variabili", "Minimo", "Massimo", "Media",
                                                "Varianza", "ScarQuadMed"))
    shown = [j for j in range(k) if j != r["ic"]]
    for j in shown:
        w("%12s\t%s\n" % (names[j], "\t".join(num(12, 5, v) for v in r["stats"][j])))
    for title, m in (("\nMatrice Variaze-Covarianze%s" % "\n", r["cov"]),
                     ("\nMatrice delle Correlazioni%s" % "\n", r["cor"])):
        w(title)
        w("___________|%s" % "\t")
        w("\t".join("%12s" % names[j] for j in shown) + "\n")
        for a in shown:
            w("%12s\t" % names[a] + "\t".join(num(12, 4, m[a * k + b]) for b in shown) + "\n")
    if r["fitted"] is not None:
        p, b0 = r["p"], r["b0"]
        w("\nR-quadro corretto\t%s\n" % num(0, 6, r["r2"]))
        w("\nParametri stimati%s" % ":")
        w("\nVariabile\tCoefficienti\tErrore.Std.\tCoeff./Err.Std.%s" % "\n")
        for j in range(p):
            w("B%i %8s\t%s\t%s\t%s\n" % (j + b0, names[j + 1], num(12, 5, r["beta"][j]),
                                          num(12, 5, r["se"][j]), num(12, 5, r["t"][j])))
        w("\nMatrice delle correlazioni tra i parametri%s" % ":")
        w("\n___________|%s" % "\t")
        w("\t".join("B%i %8s" % (j + b0, names[j + 1]) for j in range(p)) + "\n")
        for a in range(p):
            w("B%i %8s\t" % (a + b0, names[a + 1])
              + "\t".join(num(12, 4, r["pc"][a * p + b]) for b in range(p)) + "\n")
    return "".join(out)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("cp1252"))


def write_input(folder, name, values, crlf=True):
    text = "".join("%s\n" % v for v in values)
    path = os.path.join(HERE, folder, "input", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write((text.replace("\n", "\r\n") if crlf else text).encode("ascii"))


def make_case(folder, dep, entries, series, intercept=False, trend=False, corr_only=False,
              crlf=True):
    """series: name -> list of value texts as written to the file."""
    for name, texts in series.items():
        write_input(folder, name, texts, crlf)
    values = {name: [float(t) for t in texts] for name, texts in series.items()}
    r = run((dep, values[dep]), [(e, values[e]) for e in entries if e != dep],
            intercept, trend, corr_only)
    write(os.path.join(HERE, folder, "expected", "Quilmor.txt"), report(r))
    if r["fitted"] is not None:
        write(os.path.join(HERE, folder, "expected", "QLstima.dat"),
              "".join(num(0, 6, v) + "\n" for v in r["fitted"]))
        write(os.path.join(HERE, folder, "expected", "QLresid.dat"),
              "".join(num(0, 6, v) + "\n" for v in r["resid"]))


def texts(values):
    return ["%.2f" % v for v in values]


def main():
    rng = random.Random(20240611)
    noise = lambda s: rng.uniform(-s, s)

    # b on the intercept, the trend, a and c; the files hold 10, 8 and 12 lines, so N = 8.
    a = [rng.uniform(10, 50) for _ in range(10)]
    c = [rng.uniform(-5, 5) for _ in range(12)]
    b = [3.0 + 0.5 * (i + 1) + 1.2 * a[i] - 2.0 * c[i] + noise(1.5) for i in range(8)]
    make_case("both_flags", "b.dat", ["a.dat", "b.dat", "c.dat"],
              {"a.dat": texts(a), "b.dat": texts(b), "c.dat": texts(c)},
              intercept=True, trend=True)

    # The intercept alone: its coefficient is the mean of y.
    y = [rng.uniform(90, 110) for _ in range(7)]
    make_case("intercept_only", "vendite.dat", ["vendite.dat"], {"vendite.dat": texts(y)},
              intercept=True)

    # One series and no flag: no regressor at all, so the inversion fails.
    make_case("single_series", "serie.dat", ["serie.dat"],
              {"serie.dat": texts([rng.uniform(0, 10) for _ in range(6)])})

    # The correlation matrix with the trend: c is exactly -2 times a.
    a = [rng.uniform(1, 9) for _ in range(9)]
    b = [rng.uniform(-3, 3) + 0.4 * a[i] for i in range(9)]
    make_case("correlation_trend", "b.dat", ["a.dat", "b.dat", "c.dat"],
              {"a.dat": texts(a), "b.dat": texts(b), "c.dat": texts([-2 * float("%.2f" % v)
                                                                     for v in a])},
              trend=True, corr_only=True)

    # Names longer than the 12 characters of a name slot, in LF series files.
    u = [rng.uniform(100, 200) for _ in range(11)]
    v = [rng.uniform(0, 1) for _ in range(11)]
    w = [20 + 0.3 * u[i] - 7 * v[i] + noise(2) for i in range(11)]
    make_case("long_names", "produzione_industriale.dat",
              ["occupazione_settore_nord.dat", "produzione_industriale.dat", "x.dat"],
              {"produzione_industriale.dat": texts(w), "occupazione_settore_nord.dat": texts(u),
               "x.dat": texts(v)}, intercept=True, crlf=False)

    # A constant regressor without the intercept flag: it takes the intercept's role, and its
    # zero standard deviation makes its correlations divide by zero.
    x = [rng.uniform(0, 20) for _ in range(9)]
    y = [4 + 1.5 * x[i] + noise(1) for i in range(9)]
    make_case("constant_regressor", "y.dat", ["y.dat", "x.dat", "k.dat"],
              {"y.dat": texts(y), "x.dat": texts(x), "k.dat": ["5"] * 9})


if __name__ == "__main__":
    main()
