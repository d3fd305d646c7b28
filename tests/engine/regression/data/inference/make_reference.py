#!/usr/bin/python3
# Writes the inference fixtures: in each case folder the series files and "reference.txt", the
# values of the inference block computed independently with statsmodels (OLS, its F test and
# t p-values, Durbin-Watson, log-likelihood, AIC, BIC, and acorr_ljungbox of the residuals at the
# lag the program uses, min(10, N / 5)), one "key: value" a line with 17 significant digits.
# Only for making the fixtures (python3-statsmodels); the tests read the files. Run from any
# folder: /usr/bin/python3 make_reference.py
import os

import numpy as np
import statsmodels.api as sm
from statsmodels.stats.diagnostic import acorr_ljungbox
from statsmodels.stats.stattools import durbin_watson

HERE = os.path.dirname(os.path.abspath(__file__))


def write_series(folder, name, values):
    with open(os.path.join(folder, name), "wb") as f:
        f.write("".join("%.10g\r\n" % v for v in values).encode("ascii"))


def read_back(folder, name):
    with open(os.path.join(folder, name)) as f:
        return np.array([float(line) for line in f])


def make_case(name, n, coefficients, intercept, seed):
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(seed)
    xs = [rng.normal(5.0 * (j + 1), 2.0 + j, n) for j in range(len(coefficients))]
    y = (3.0 if intercept else 0.0) + sum(c * x for c, x in zip(coefficients, xs))
    y = y + rng.normal(0.0, 4.0, n)
    write_series(folder, "y.dat", y)
    for j, x in enumerate(xs):
        write_series(folder, "x%d.dat" % (j + 1), x)
    # The doubles the program reads: the values as written.
    y = read_back(folder, "y.dat")
    x = np.column_stack([read_back(folder, "x%d.dat" % (j + 1)) for j in range(len(xs))])
    if intercept:
        x = sm.add_constant(x, prepend=True)
    fit = sm.OLS(y, x).fit()
    lag = max(1, min(10, n // 5))
    lb = acorr_ljungbox(fit.resid, lags=[lag], return_df=True)
    values = [("observations", n), ("parameters", x.shape[1]),
              ("r_squared", fit.rsquared), ("adjusted_r_squared", fit.rsquared_adj),
              ("residual_sd", np.sqrt(fit.scale)), ("f_statistic", fit.fvalue),
              ("f_p_value", fit.f_pvalue), ("durbin_watson", durbin_watson(fit.resid)),
              ("log_likelihood", fit.llf), ("aic", fit.aic), ("bic", fit.bic),
              ("ljung_box_lag", lag), ("ljung_box_q", lb["lb_stat"].iloc[0]),
              ("ljung_box_p_value", lb["lb_pvalue"].iloc[0])]
    for j in range(x.shape[1]):
        b = j + (0 if intercept else 1)  # numbered as the report numbers them: B0 with an intercept
        values += [("coefficient[%d]" % b, fit.params[j]), ("std_error[%d]" % b, fit.bse[j]),
                   ("t_ratio[%d]" % b, fit.tvalues[j]), ("p_value[%d]" % b, fit.pvalues[j])]
    with open(os.path.join(folder, "reference.txt"), "w") as f:
        f.write("# statsmodels %s, intercept: %s\n" % (sm.__version__ if hasattr(sm, "__version__")
                                                       else "", "yes" if intercept else "no"))
        for key, v in values:
            f.write("%s: %.17g\n" % (key, v))


def main():
    make_case("with_intercept", 40, [0.8, -0.35, 0.05], True, 1401)
    make_case("without_intercept", 27, [1.2, 0.4], False, 1402)


if __name__ == "__main__":
    main()
