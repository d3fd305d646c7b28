// The regression report "Quilmor.txt" and the files of fitted values "QLstima.dat" and residuals
// "QLresid.dat", made from a computed RegressionResult.
#pragma once

#include "analysis/result_report.h"
#include "files/series_file.h"
#include "regression/regression.h"

#include <string>
#include <vector>

namespace quilmor {

extern const char* const regression_report_name;    // "Quilmor.txt"
extern const char* const regression_estimates_name; // "QLstima.dat"
extern const char* const regression_residuals_name; // "QLresid.dat"

// The report's bytes, CR LF line ends. In regression mode it opens with the dependent's name and
// the observation count on one line; the statistics table and the two variable matrices leave
// out the intercept column; the fit, the parameters and their correlation matrix follow only
// when the outcome is fitted. With row_dates a line after the first names their frequency and
// the first and last date. The block after them names the series and the count used when the
// series differ in length, and an exact fit ("Adattamento esatto"), whose statistics that
// measure only rounding noise are written "non definito". Names are written whole, however long. A
// value that is not finite is written "inf", "-inf" or "nan", right-aligned in the width of its
// field. Empty for too_few_observations.
std::string format_regression_report(const RegressionResult& result);

// The keys of `print regression`, every number of a fitted regression's report at full
// precision, in this order: observations, parameters; when the series differ in length
// used_observations (N) and longest_series (the longest length); for each parameter j, numbered as
// the report numbers them (from 0 with an intercept), coefficient[j], std_error[j], t_ratio[j],
// p_value[j]; then residual_sd, r_squared, adjusted_r_squared (both on the inference block's
// basis), f_statistic, f_p_value, durbin_watson, log_likelihood, aic, bic, ljung_box_lag,
// ljung_box_q, ljung_box_p_value; with row_dates, after parameters, the texts dates (the
// frequency's word), first_date and last_date (ISO forms). For an exact fit the t ratios,
// p-values, F test, Durbin-Watson, log-likelihood, AIC, BIC and Ljung-Box test are not numbers
// with the text "non definito", as the report writes them. Empty unless the outcome is Fitted.
ResultKeys regression_keys(const RegressionResult& result);

// The word `print` names the regression by: "regression".
extern const char* const regression_result_word;

// The regression as the user sees it: the report "Quilmor.txt" (format_regression_report) and
// its keys (regression_keys), formatted once.
ResultDescription describe_regression(const RegressionResult& result);

// A series file of `values`: each with "%f" (or in `form`) and CR LF, in order.
std::string format_regression_series(const std::vector<double>& values,
                                     SeriesNumberForm form = SeriesNumberForm::fixed);

struct RegressionFilesWritten {
    bool ok = true;
    std::string failed_file; // the name of the file that could not be written, when !ok
};

// Writes into `folder` (empty: the current folder) the report and, when the outcome is fitted,
// the estimate and residual files, with their calendars "QLstima.cal" and "QLresid.cal" when the
// rows have dates, replaced together: when any cannot be written (it names the first), every old
// file stays as it was. A fitted regression without dates removes calendars left beside those
// two files by an earlier one. Writes nothing for too_few_observations; other files of
// those names stay as they were when the outcome writes no such file.
RegressionFilesWritten write_regression_files(const RegressionResult& result,
                                              const std::string& folder);

// The same, with the report's bytes taken from `description`, the result's own
// (describe_regression), and the series files in `form`.
RegressionFilesWritten write_regression_files(const RegressionResult& result,
                                              const ResultDescription& description,
                                              const std::string& folder,
                                              SeriesNumberForm form = SeriesNumberForm::fixed);

} // namespace quilmor
