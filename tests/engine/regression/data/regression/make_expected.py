#!/usr/bin/python3
# Writes the input series and the expected report and result files of each regression case.
#
# The expected numbers come from a second, independent computation of the run in plain Python:
# exact rational arithmetic on the doubles of the data (statistics, covariances about the means,
# the least squares solution of the normal equations, residual variance), each result rounded
# once to double, so that every printed digit is that of the exact answer; the p-values of the
# inference block come from scipy. Each finite result is also checked against numpy (least
# squares, covariance) before anything is written. Run from any folder:
# /usr/bin/python3 make_expected.py
import math
import os
import random
from decimal import Decimal, getcontext
from fractions import Fraction

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
getcontext().prec = 60


def solve_exact(a, b, n):
    """x with a x = b (n x n, row-major), in rational arithmetic; None when a is singular."""
    m = [list(a[i * n:(i + 1) * n]) + [b[i]] for i in range(n)]
    for j in range(n):
        r = next((i for i in range(j, n) if m[i][j] != 0), None)
        if r is None:
            return None
        m[j], m[r] = m[r], m[j]
        for i in range(n):
            if i != j and m[i][j] != 0:
                f = m[i][j] / m[j][j]
                m[i] = [m[i][c] - f * m[j][c] for c in range(n + 1)]
    return [m[i][n] / m[i][i] for i in range(n)]


def inverse_exact(a, n):
    cols = []
    for j in range(n):
        x = solve_exact(a, [Fraction(int(i == j)) for i in range(n)], n)
        if x is None:
            return None
        cols.append(x)
    return [cols[j][i] for i in range(n) for j in range(n)]


def div(a, b):
    """IEEE division, as the program's doubles divide."""
    try:
        return a / b
    except ZeroDivisionError:
        if a != a or a == 0.0:
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)


def exact_stats(col):
    """Minimum, maximum, mean, variance, standard deviation: exact for the doubles, rounded once
    (the square root of the exact variance, rounded from 60 digits)."""
    n = len(col)
    mean = sum(Fraction(x) for x in col) / n
    ss = sum((Fraction(x) - mean) ** 2 for x in col)
    var = float(ss / (n - 1)) if n > 1 else math.nan
    sd = sqrt_exact(ss / (n - 1)) if n > 1 else math.nan
    return min(col), max(col), float(mean), var, sd, mean


def sqrt_exact(f):
    if f < 0:
        return math.nan
    return float((Decimal(f.numerator) / Decimal(f.denominator)).sqrt())


def run(dep, others, intercept, trend, corr_only):
    """dep and others: (name, values). Answers a dict of everything the report shows, each value
    the exact result for the doubles of the data, rounded once to double."""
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
    full = [exact_stats(c) for c in cols]
    stats = [f[:5] for f in full]
    means = [f[5] for f in full]
    ic = 1 if intercept else -1
    cov, cor = [0.0] * (k * k), [0.0] * (k * k)
    for a in range(k):
        for b in range(k):
            c = sum((Fraction(cols[a][i]) - means[a]) * (Fraction(cols[b][i]) - means[b])
                    for i in range(n)) / (n - 1)
            cov[a * k + b] = float(c)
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
    if corr_only:
        return res
    y = [Fraction(v) for v in cols[0]]
    x = [[Fraction(cols[j][i]) for j in range(1, k)] for i in range(n)]
    xtx = [sum(x[i][a] * x[i][b] for i in range(n)) for a in range(p) for b in range(p)]
    a_inv = inverse_exact(xtx, p) if p > 0 else None
    if a_inv is None:
        return res
    xty = [sum(x[i][a] * y[i] for i in range(n)) for a in range(p)]
    beta = [sum(a_inv[a * p + b] * xty[b] for b in range(p)) for a in range(p)]
    fitted = [sum(x[i][j] * beta[j] for j in range(p)) for i in range(n)]
    resid = [y[i] - fitted[i] for i in range(n)]
    sse = sum(e * e for e in resid)
    s2 = sse / (n - p)
    var_y = sum((v - means[0]) ** 2 for v in y) / (n - 1)
    r2 = float(1 - s2 / var_y)
    v = [s2 * e for e in a_inv]
    se = [sqrt_exact(v[j * p + j]) for j in range(p)]
    t = [div(float(beta[j]), se[j]) for j in range(p)]
    pc = [div(float(v[a * p + b]), sqrt_exact(v[a * p + a] * v[b * p + b]))
          for a in range(p) for b in range(p)]
    # numpy cross-checks of the fit
    xm = np.array([[float(e) for e in row] for row in x])
    nb, _, _, _ = np.linalg.lstsq(xm, np.array(cols[0]), rcond=None)
    for j in range(p):
        assert math.isclose(float(beta[j]), nb[j], rel_tol=1e-9, abs_tol=1e-9)
    res.update(fitted=[float(f) for f in fitted], resid=[float(e) for e in resid], r2=r2,
               beta=[float(b) for b in beta], se=se, t=t, pc=pc,
               inference=inference(cols, intercept, [float(e) for e in resid], sse, y, means[0],
                                   n, p, t))
    return res


def inference(cols, intercept, resid, sse, y, mean_y, n, p, t):
    """The inference block, from the exact sums and scipy's distribution functions."""
    from scipy import stats as st
    sst = sum((v - mean_y) ** 2 for v in y) if intercept else sum(v * v for v in y)
    r2 = float((sst - sse) / sst)
    c = 1 if intercept else 0
    adj = 1 - (1 - r2) * (n - c) / (n - p)
    s = sqrt_exact(sse / (n - p))
    df1 = p - 1 if intercept else p
    if df1 > 0:
        f = float(((sst - sse) / df1) / (sse / (n - p)))
        fp = float(st.f.sf(f, df1, n - p)) if not math.isinf(f) else 0.0
    else:
        f = fp = math.nan
    pv = [float(2 * st.t.sf(abs(x), n - p)) if not math.isinf(x) else 0.0 for x in t]
    dw = float(sum((Fraction(resid[i]) - Fraction(resid[i - 1])) ** 2 for i in range(1, n))
               / sum(Fraction(e) ** 2 for e in resid))
    ll = -n / 2 * (math.log(2 * math.pi) + math.log(float(sse / n)) + 1)
    h = max(1, min(10, n // 5))
    e = np.array(resid) - np.mean(resid)
    q = sum((e[k:] @ e[:-k] / (e @ e)) ** 2 / (n - k) for k in range(1, h + 1)) * n * (n + 2)
    return dict(centred=intercept, r2=r2, adj=adj, s=s, df1=df1, df2=n - p, f=f, fp=fp, pv=pv,
                dw=dw, ll=ll, aic=-2 * ll + 2 * p, bic=-2 * ll + p * math.log(n), h=h, q=q,
                qp=float(st.chi2.sf(q, h)))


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
        i = r["inference"]
        w("\nStatistiche della regressione:\n")
        w("%s\t%s\n" % ("R-quadro" if i["centred"] else "R-quadro non centrato", num(0, 6, i["r2"])))
        w("%s\t%s\n" % ("R-quadro corretto" if i["centred"] else "R-quadro corretto non centrato",
                         num(0, 6, i["adj"])))
        w("Errore std. della regressione\t%s\n" % num(0, 6, i["s"]))
        w("Test F (%i, %i)\t%s\tp-value\t%s\n" % (i["df1"], i["df2"], num(0, 6, i["f"]),
                                                   num(0, 6, i["fp"])))
        w("Durbin-Watson\t%s\n" % num(0, 6, i["dw"]))
        w("Log-verosimiglianza\t%s\n" % num(0, 6, i["ll"]))
        w("AIC\t%s\n" % num(0, 6, i["aic"]))
        w("BIC\t%s\n" % num(0, 6, i["bic"]))
        w("Q di Ljung-Box dei residui (ritardo %i)\t%s\tp-value\t%s\n" % (
            i["h"], num(0, 6, i["q"]), num(0, 6, i["qp"])))
        w("\nTest t dei parametri:")
        w("\nVariabile\tCoeff./Err.Std.\tp-value\n")
        for j in range(p):
            w("B%i %8s\t%s\t%s\n" % (j + b0, names[j + 1], num(12, 5, r["t"][j]),
                                      num(12, 6, i["pv"][j])))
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
