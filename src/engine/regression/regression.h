// The multiple regression of one series on others, and the variables' correlation matrix: the
// computation only, on series already read; the report and the result files are written by
// regression_report.h.
#pragma once

#include "analysis/progress_sink.h"

#include "analysis/statistics.h"
#include "calendar/calendar.h"

#include <optional>
#include <string>
#include <vector>

namespace quilmor {

// One variable as it comes from the selection list: its name (a file name) and its values.
struct RegressionSeries {
    std::string name;
    std::vector<double> values;
};

struct RegressionOptions {
    bool intercept = false;        // a column of 1.0 among the regressors, named "Intercetta"
    bool trend = false;            // a column 1, 2, ..., N among the regressors, named "Trend"
    bool correlation_only = false; // stop after the correlation matrix of the variables
};

enum class RegressionOutcome {
    too_few_observations, // p >= N: nothing computed, nothing to write
    correlation_only,     // statistics and variable matrices only, as asked
    multicollinearity,    // numerical rank of X below p: statistics and variable matrices only
    non_finite_values,    // a series holds inf or nan: statistics and variable matrices only
    fitted,               // the whole regression
};

// The inference block of the report, from the same fit. With an intercept R^2 and the F test
// are about the mean of y (the F test of every regressor but the intercept); without one they are
// about 0 (the F test of all p regressors).
struct RegressionInference {
    bool centred = false;            // an intercept among the regressors
    double r_squared = 0.0;          // SSR / SST (= 1 - SSE / SST), centred or not as above
    double adjusted_r_squared = 0.0; // 1 - (1 - R^2) (N - c) / (N - p), c = 1 when centred
    double regression_sd = 0.0;      // s, the standard error of the regression
    int f_numerator_df = 0;          // p - 1 when centred, else p
    int f_denominator_df = 0;        // N - p
    double f_statistic = 0.0;        // not a number when its numerator has no degree
    double f_p_value = 0.0;          // upper tail of F(numerator df, N - p)
    std::vector<double> p_values;    // two-sided, of each t ratio on N - p degrees
    double durbin_watson = 0.0;      // sum (e_t - e_t-1)^2 / sum e_t^2
    double log_likelihood = 0.0;     // -N/2 (log(2 pi) + log(SSE / N) + 1)
    double aic = 0.0;                // -2 log-likelihood + 2 p
    double bic = 0.0;                // -2 log-likelihood + p log N
    int ljung_box_lag = 0;           // h = min(10, N / 5), at least 1
    double ljung_box_q = 0.0;        // N (N + 2) sum_k r_k^2 / (N - k), k = 1 ... h
    double ljung_box_p_value = 0.0;  // upper tail of chi-squared with h degrees
};

// Everything the report needs. Columns are numbered as in the data matrix: 0 is the dependent,
// then the intercept column (if any), the trend column (if any), then the other series in order.
struct RegressionResult {
    RegressionOutcome outcome = RegressionOutcome::too_few_observations;
    bool correlation_only = false;
    int observations = 0;      // N
    int regressors = 0;        // p, intercept and trend included
    int intercept_column = -1; // column of the intercept, -1 when there is none
    int first_parameter = 1;   // number of the first parameter: 0 with an intercept (B0), else 1
    std::vector<std::string> names; // one per column
    // One per column, by compute_statistics: the mean and variance (divisor N - 1) accurate to
    // the last digit the data allow.
    std::vector<SeriesStatistics> statistics;
    // k x k, row-major, from sums of products of the deviations from the means, divisor N - 1;
    // rows and columns of the intercept are not meaningful and not reported.
    std::vector<double> covariance;
    std::vector<double> correlation; // cov(r, c) / (sd_r * sd_c) with the statistics' sd
    // From here on filled only when the outcome is fitted.
    std::vector<double> fitted;                // y-hat, N values
    std::vector<double> residuals;             // y - y-hat, N values
    double residual_variance = 0.0;            // s^2 = sum of e_i^2 / (N - p)
    double adjusted_r_squared = 0.0;           // 1 - s^2 / var(y), var(y) about the mean of y
    std::vector<double> coefficients;          // beta, p values (parameter j is column j + 1)
    std::vector<double> standard_errors;       // sqrt of the diagonal of s^2 (X'X)^-1
    std::vector<double> t_ratios;              // beta_j / se_j
    std::vector<double> parameter_correlation; // p x p, row-major
    RegressionInference inference;
    int rank = 0; // numerical rank of X (see rank_tolerance in least_squares.h)
    // The residuals are zero to rounding (their norm at most rank_tolerance(N, p) times that of
    // y): the t ratios, the F test, the p-values, Durbin-Watson, the log-likelihood, AIC, BIC and
    // the Ljung-Box test measure rounding noise and are reported as not defined.
    bool exact_fit = false;
    // The length of the longest series (N when all are as long), and each series longer than N
    // with its length, in column order: the regression used their first N values only.
    int longest_series = 0;
    std::vector<std::string> shortened_series;
    std::vector<int> shortened_lengths;
    // The series holding an infinity or a non-number, for the outcome non_finite_values.
    std::vector<std::string> non_finite_series;
    // The dates of the N rows when every series had a calendar of one frequency and the rows are
    // the dates they all share (none: the rows are the series' first N values).
    std::optional<Calendar> row_dates;
};

// Where the run reports its progress (null: nowhere): one step (advance(1)) after each stage of
// the run: counting the dependent, counting the other files, reading the dependent, reading the
// other files (those four by the file-reading caller), the statistics of each column, building
// X, the covariance matrix, the correlation matrix, the residual pass. The caller opens the
// phase with the number of steps it shows.
using RegressionProgress = ProgressSink*;

// The columns of the run: the dependent first, then the intercept and trend columns as the
// options ask, then the other series in their order.
std::vector<std::string> regression_column_names(const std::string& dependent,
                                                 const std::vector<std::string>& others,
                                                 const RegressionOptions& options);

// Fits y = dependent on the intercept, trend and `others` by ordinary least squares from an
// orthogonal factorisation of the data (fit_least_squares), over the first N values of every
// series, N being the shortest length (the longer series are listed in the result). The outcome
// is non_finite_values when a series holds an infinity or a non-number among its first N values,
// else multicollinearity when the numerical rank of the regressors is below p (always for
// p = 0). The standard errors are s sqrt((X_s'X_s)^-1_jj) d_j, on the equilibrated columns, so
// that they stay finite and right for regressors of any magnitude. The
// dependent is the first variable of every table. With p >= N the outcome is too_few_observations
// and nothing else is filled. `progress` may be empty.
RegressionResult compute_regression(const RegressionSeries& dependent,
                                    const std::vector<RegressionSeries>& others,
                                    const RegressionOptions& options,
                                    const RegressionProgress& progress = {});

// The UTF-8 texts of the two warnings the run can end with.
extern const char* const too_few_observations_message;
extern const char* const multicollinearity_message;

// The warning of the outcome non_finite_values, naming the series (UTF-8).
std::string non_finite_values_message(const RegressionResult& result);

// The notice that the series differ in length, naming the longer ones and the count used; empty
// when all are as long (UTF-8).
std::string different_lengths_message(const RegressionResult& result);

} // namespace quilmor
