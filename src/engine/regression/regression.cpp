// Multiple regression: the descriptive statistics, covariance and correlation matrices of its
// variables, the least squares fit and its parameters; the inference is regression_inference's.
#include "regression/regression.h"

#include "regression/least_squares.h"
#include "regression/regression_inference.h"
#include "regression/row_chunks.h"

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
        progress->advance(1);
}

// The k columns of the run in data-matrix order, read in place: the dependent, the intercept and
// trend columns as asked, the other series.
std::vector<DesignColumn> design_columns(const RegressionSeries& dependent,
                                         const std::vector<RegressionSeries>& others,
                                         const RegressionOptions& options)
{
    std::vector<DesignColumn> columns{{DesignColumn::Kind::values, dependent.values.data()}};
    if (options.intercept)
        columns.push_back({DesignColumn::Kind::ones, nullptr});
    if (options.trend)
        columns.push_back({DesignColumn::Kind::trend, nullptr});
    for (const RegressionSeries& s : others)
        columns.push_back({DesignColumn::Kind::values, s.values.data()});
    return columns;
}

void compute_column_statistics(RegressionResult& r, const std::vector<DesignColumn>& columns,
                               std::size_t n, const RegressionProgress& progress)
{
    for (const DesignColumn& c : columns) {
        if (c.kind == DesignColumn::Kind::values) {
            r.statistics.push_back(compute_statistics(c.values, r.observations));
        } else {
            std::vector<double> generated(n);
            for (std::size_t i = 0; i < n; ++i)
                generated[i] = c.at(i);
            r.statistics.push_back(compute_statistics(generated.data(), r.observations));
        }
        step(progress);
    }
}

// Adds to sums[a * k + b], b >= a, the products of the deviations of columns a and b from their
// means over rows first ... end - 1, in long double.
void add_centred_products(const std::vector<DesignColumn>& columns,
                          const std::vector<long double>& means, std::size_t first, std::size_t end,
                          std::vector<long double>& sums)
{
    const std::size_t k = columns.size();
    constexpr std::size_t block = 256;
    std::vector<long double> deviations(k * block);
    for (std::size_t start = first; start < end; start += block) {
        const std::size_t rows = std::min(block, end - start);
        for (std::size_t c = 0; c < k; ++c) {
            long double* d = &deviations[c * block];
            if (columns[c].kind == DesignColumn::Kind::values)
                for (std::size_t i = 0; i < rows; ++i)
                    d[i] = columns[c].values[start + i] - means[c];
            else
                for (std::size_t i = 0; i < rows; ++i)
                    d[i] = columns[c].at(start + i) - means[c];
        }
        for (std::size_t a = 0; a < k; ++a)
            for (std::size_t b = a; b < k; ++b) {
                const long double* x = &deviations[a * block];
                const long double* y = &deviations[b * block];
                // Four running sums, so that the additions need not wait for one another.
                long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                std::size_t i = 0;
                for (; i + 4 <= rows; i += 4) {
                    s0 += x[i] * y[i];
                    s1 += x[i + 1] * y[i + 1];
                    s2 += x[i + 2] * y[i + 2];
                    s3 += x[i + 3] * y[i + 3];
                }
                for (; i < rows; ++i)
                    s0 += x[i] * y[i];
                sums[a * k + b] += (s0 + s1) + (s2 + s3);
            }
    }
}

// cov(a, b) = sum of (x_a - mean_a)(x_b - mean_b) / (N - 1), the deviations taken from the
// long double means and summed in long double, a block of rows at a time, so a large mean with a
// small spread keeps its digits (no S - N mean^2 cancellation).
void compute_variable_matrices(RegressionResult& r, const std::vector<DesignColumn>& columns,
                               std::size_t n, const RegressionProgress& progress)
{
    const std::size_t k = columns.size();
    std::vector<long double> means(k, 0.0L);
    for (std::size_t c = 0; c < k; ++c) {
        for (std::size_t i = 0; i < n; ++i)
            means[c] += columns[c].at(i);
        means[c] /= static_cast<long double>(n);
    }
    // Partial sums per chunk of rows (several threads), added in chunk order.
    std::vector<std::vector<long double>> partial(chunk_count(n),
                                                  std::vector<long double>(k * k, 0.0L));
    for_each_chunk(n, [&](std::size_t chunk, std::size_t first, std::size_t end) {
        add_centred_products(columns, means, first, end, partial[chunk]);
    });
    std::vector<long double> sums(k * k, 0.0L);
    for (const std::vector<long double>& part : partial)
        for (std::size_t i = 0; i < k * k; ++i)
            sums[i] += part[i];
    step(progress); // the data are in place: the stage that built X
    const long double divisor = static_cast<long double>(n) - 1.0L;
    r.covariance.assign(k * k, 0.0);
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = a; b < k; ++b)
            r.covariance[a * k + b] = r.covariance[b * k + a] =
                static_cast<double>(sums[a * k + b] / divisor);
    step(progress);
    r.correlation.assign(k * k, 0.0);
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            r.correlation[a * k + b] =
                r.covariance[a * k + b] / (r.statistics[a].std_dev * r.statistics[b].std_dev);
    step(progress);
}

// The parameters from the fit: s^2, the adjusted R^2 of the report, standard errors, t ratios
// and the correlations of the estimates, all from V = s^2 (X'X)^-1.
// V is taken apart as s^2 D (X_s'X_s)^-1 D, D the columns' powers of two, so that neither a
// tiny nor a huge regressor overflows or underflows its entries; the correlations of the
// estimates do not depend on s or D at all.
void set_parameters(RegressionResult& r, LeastSquaresFit& fit, const DesignColumn& y)
{
    const std::size_t p = static_cast<std::size_t>(r.regressors);
    const long double variance =
        fit.residual_sum_of_squares / static_cast<long double>(r.observations - r.regressors);
    r.residual_variance = static_cast<double>(variance);
    r.adjusted_r_squared = 1.0 - r.residual_variance / r.statistics[0].variance;
    long double y_squares = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(r.observations); ++i)
        y_squares += static_cast<long double>(y.at(i)) * y.at(i);
    const long double tolerance = rank_tolerance(r.observations, r.regressors);
    r.exact_fit = fit.residual_sum_of_squares <= tolerance * tolerance * y_squares;
    r.coefficients = std::move(fit.coefficients);
    r.fitted = std::move(fit.fitted);
    r.residuals = std::move(fit.residuals);
    const long double sd = std::sqrt(variance);
    const std::vector<double>& scaled = fit.scaled_inverse_products;
    r.standard_errors.resize(p);
    r.t_ratios.resize(p);
    for (std::size_t j = 0; j < p; ++j) {
        r.standard_errors[j] = static_cast<double>(
            sd * std::sqrt(static_cast<long double>(scaled[j * p + j])) * fit.scales[j]);
        r.t_ratios[j] = r.coefficients[j] / r.standard_errors[j];
    }
    r.parameter_correlation.resize(p * p);
    for (std::size_t a = 0; a < p; ++a)
        for (std::size_t b = 0; b < p; ++b)
            r.parameter_correlation[a * p + b] = static_cast<double>(
                scaled[a * p + b] /
                std::sqrt(static_cast<long double>(scaled[a * p + a]) * scaled[b * p + b]));
}

// Each series longer than N, with its length, and the longest length.
void note_lengths(RegressionResult& r, const RegressionSeries& dependent,
                  const std::vector<RegressionSeries>& others)
{
    const auto note = [&](const RegressionSeries& s) {
        const int length = static_cast<int>(std::min<std::size_t>(s.values.size(), 0x7fffffff));
        r.longest_series = std::max(r.longest_series, length);
        if (length > r.observations) {
            r.shortened_series.push_back(s.name);
            r.shortened_lengths.push_back(length);
        }
    };
    note(dependent);
    for (const RegressionSeries& s : others)
        note(s);
}

// The series among the columns whose mean is not finite: with the exact mean of
// compute_statistics, exactly those holding an infinity or a non-number.
std::vector<std::string> series_not_finite(const RegressionResult& r,
                                           const std::vector<DesignColumn>& columns)
{
    std::vector<std::string> names;
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].kind == DesignColumn::Kind::values && !std::isfinite(r.statistics[c].mean))
            names.push_back(r.names[c]);
    return names;
}

std::string listed(const std::vector<std::string>& names, const std::vector<int>& lengths,
                   std::size_t most)
{
    std::string out;
    const std::size_t shown = std::min(most, names.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            out += ", ";
        out += names[i];
        if (i < lengths.size())
            out += " (" + std::to_string(lengths[i]) + " valori)";
    }
    if (names.size() > shown)
        out += " e altre " + std::to_string(names.size() - shown);
    return out;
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
    std::size_t shortest = dependent.values.size();
    for (const RegressionSeries& s : others)
        shortest = std::min(shortest, s.values.size());
    const int n = static_cast<int>(std::min<std::size_t>(shortest, 0x7fffffff));
    r.observations = n;
    note_lengths(r, dependent, others);
    r.regressors = p;
    r.intercept_column = options.intercept ? 1 : -1;
    r.first_parameter = options.intercept ? 0 : 1;
    if (p >= n) {
        r.outcome = RegressionOutcome::too_few_observations;
        return r;
    }

    const std::size_t rows = static_cast<std::size_t>(n);
    const std::vector<DesignColumn> columns = design_columns(dependent, others, options);
    compute_column_statistics(r, columns, rows, progress);
    compute_variable_matrices(r, columns, rows, progress);
    if (options.correlation_only) {
        r.outcome = RegressionOutcome::correlation_only;
        return r;
    }

    r.non_finite_series = series_not_finite(r, columns);
    if (!r.non_finite_series.empty()) {
        r.outcome = RegressionOutcome::non_finite_values;
        return r;
    }
    const std::vector<DesignColumn> regressors(columns.begin() + 1, columns.end());
    LeastSquaresFit fit = fit_least_squares(columns[0], regressors, rows);
    r.rank = fit.rank;
    if (!fit.full_rank) {
        r.outcome = RegressionOutcome::multicollinearity;
        return r;
    }
    set_parameters(r, fit, columns[0]);
    r.inference = compute_inference(r, columns[0]);
    step(progress);
    r.outcome = RegressionOutcome::fitted;
    return r;
}

std::string non_finite_values_message(const RegressionResult& r)
{
    const std::size_t count = r.non_finite_series.size();
    return std::string(count == 1 ? "La serie " : "Le serie ") +
           listed(r.non_finite_series, {}, 10) +
           (count == 1 ? " contiene valori non finiti (inf o nan)"
                       : " contengono valori non finiti (inf o nan)") +
           ": la regressione non è stata stimata";
}

std::string different_lengths_message(const RegressionResult& r)
{
    if (r.shortened_series.empty())
        return {};
    return "Le serie hanno lunghezze diverse: la regressione usa le prime " +
           std::to_string(r.observations) + " osservazioni di ciascuna.\nPiù lunghe: " +
           listed(r.shortened_series, r.shortened_lengths, 10);
}

} // namespace quilmor
