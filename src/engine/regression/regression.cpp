// Multiple regression by the normal equations, with the descriptive statistics, covariance and
// correlation matrices of its variables.
#include "regression/regression.h"

#include "regression/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quilmor {

const char* const too_few_observations_message =
    "Il numero delle variabili indipendenti è maggiore o uguale al numero delle osservazioni";
const char* const multicollinearity_message = "Multicollinearità nella matrice dei regressori";

namespace {

void step(const RegressionProgress& progress)
{
    if (progress)
        progress();
}

} // namespace

std::vector<std::string> regression_column_names(const std::string& dependent,
                                                 const std::vector<std::string>& others,
                                                 const RegressionOptions& options)
{
    std::vector<std::string> names{dependent};
    if (options.intercept)
        names.emplace_back("Intercetta");
    if (options.trend)
        names.emplace_back("Trend");
    names.insert(names.end(), others.begin(), others.end());
    return names;
}

RegressionResult compute_regression(const RegressionSeries& dependent,
                                    const std::vector<RegressionSeries>& others,
                                    const RegressionOptions& options,
                                    const RegressionProgress& progress)
{
    RegressionResult r;
    r.correlation_only = options.correlation_only;
    std::vector<std::string> other_names;
    for (const RegressionSeries& s : others)
        other_names.push_back(s.name);
    r.names = regression_column_names(dependent.name, other_names, options);
    const int k = static_cast<int>(r.names.size());
    const int p = k - 1;
    size_t shortest = dependent.values.size();
    for (const RegressionSeries& s : others)
        shortest = std::min(shortest, s.values.size());
    const int n = static_cast<int>(std::min<size_t>(shortest, 0x7fffffff));
    r.observations = n;
    r.regressors = p;
    r.intercept_column = options.intercept ? 1 : -1;
    r.first_parameter = options.intercept ? 0 : 1;
    if (p >= n) {
        r.outcome = RegressionOutcome::TooFewObservations;
        return r;
    }

    const size_t rows = static_cast<size_t>(n);
    const size_t cols = static_cast<size_t>(k);
    std::vector<double> d(rows * cols);
    {
        size_t c = 0;
        for (size_t i = 0; i < rows; ++i)
            d[i * cols] = dependent.values[i];
        if (options.intercept) {
            ++c;
            for (size_t i = 0; i < rows; ++i)
                d[i * cols + c] = 1.0;
        }
        if (options.trend) {
            ++c;
            for (size_t i = 0; i < rows; ++i)
                d[i * cols + c] = static_cast<double>(i + 1);
        }
        for (const RegressionSeries& s : others) {
            ++c;
            for (size_t i = 0; i < rows; ++i)
                d[i * cols + c] = s.values[i];
        }
    }

    {
        std::vector<double> column(rows);
        for (size_t c = 0; c < cols; ++c) {
            for (size_t i = 0; i < rows; ++i)
                column[i] = d[i * cols + c];
            r.statistics.push_back(compute_statistics(column.data(), n));
            step(progress);
        }
    }

    std::vector<double> s(cols * cols);
    {
        std::vector<double> dt(rows * cols);
        transpose_matrix(d.data(), dt.data(), n, k);
        multiply_matrices(dt.data(), d.data(), s.data(), k, n, k);
    }
    std::vector<double> y(rows);
    std::vector<double> x(rows * static_cast<size_t>(p));
    for (size_t i = 0; i < rows; ++i) {
        y[i] = d[i * cols];
        std::copy(d.begin() + i * cols + 1, d.begin() + (i + 1) * cols, x.begin() + i * p);
    }
    d = std::vector<double>();
    step(progress);

    const double count = static_cast<double>(n);
    auto converted = [&](size_t row, size_t col) {
        return static_cast<int>(row) != r.intercept_column &&
               static_cast<int>(col) != r.intercept_column;
    };
    for (size_t a = 0; a < cols; ++a)
        for (size_t b = 0; b < cols; ++b)
            if (converted(a, b))
                s[a * cols + b] =
                    (s[a * cols + b] - count * r.statistics[a].mean * r.statistics[b].mean) /
                    (count - 1.0);
    r.covariance = s;
    step(progress);
    for (size_t a = 0; a < cols; ++a)
        for (size_t b = 0; b < cols; ++b)
            if (converted(a, b))
                s[a * cols + b] =
                    s[a * cols + b] / (r.statistics[a].std_dev * r.statistics[b].std_dev);
    r.correlation = std::move(s);
    step(progress);

    if (options.correlation_only) {
        r.outcome = RegressionOutcome::CorrelationOnly;
        return r;
    }

    const size_t np = static_cast<size_t>(p);
    std::vector<double> xt(np * rows);
    transpose_matrix(x.data(), xt.data(), n, p);
    std::vector<double> inverse(np * np);
    multiply_matrices(xt.data(), x.data(), inverse.data(), p, n, p);
    if (invert_matrix(p, inverse.data()) == 0) {
        r.outcome = RegressionOutcome::Multicollinearity;
        return r;
    }

    std::vector<double> projection(np * rows);
    multiply_matrices(inverse.data(), xt.data(), projection.data(), p, p, n);
    xt = std::vector<double>();
    r.coefficients.resize(np);
    multiply_matrices(projection.data(), y.data(), r.coefficients.data(), p, n, 1);
    projection = std::vector<double>();
    r.fitted.resize(rows);
    multiply_matrices(x.data(), r.coefficients.data(), r.fitted.data(), n, p, 1);
    r.residuals.resize(rows);
    scale_and_add(r.fitted.data(), y.data(), r.residuals.data(), n, 1, -1.0);

    const double degrees = static_cast<double>(n - p);
    double s2 = 0.0;
    double mean_y = y[0];
    double m_y = 0.0;
    for (size_t i = 0; i < rows; ++i) {
        const double e = r.residuals[i];
        s2 += e * e / degrees;
        if (i >= 1) {
            const double delta = y[i] - mean_y;
            mean_y = mean_y + delta / static_cast<double>(i + 1);
            m_y = m_y + delta * (y[i] - mean_y);
        }
    }
    const double var_y = m_y / (count - 1.0);
    r.residual_variance = s2;
    r.adjusted_r_squared = 1.0 - s2 / var_y;
    step(progress);

    std::vector<double> v(np * np);
    scale_matrix(inverse.data(), v.data(), p, p, s2);
    r.standard_errors.resize(np);
    r.t_ratios.resize(np);
    for (size_t j = 0; j < np; ++j) {
        r.standard_errors[j] = std::sqrt(v[j * np + j]);
        r.t_ratios[j] = r.coefficients[j] / r.standard_errors[j];
    }
    r.parameter_correlation.resize(np * np);
    for (size_t a = 0; a < np; ++a)
        for (size_t b = 0; b < np; ++b)
            r.parameter_correlation[a * np + b] =
                v[a * np + b] / std::sqrt(v[a * np + a] * v[b * np + b]);
    r.outcome = RegressionOutcome::Fitted;
    return r;
}

} // namespace quilmor
