// Text of the regression report and of the fitted-value and residual series files.
#include "regression/regression_report.h"

#include "calendar/calendar.h"
#include "files/c_format.h"
#include "files/replace_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

namespace quilmor {

// These names are const at namespace scope, which would make them private to this source file. The
// extern declarations in the included header are what give them external linkage.
const char* const regression_report_name = "Quilmor.txt";
const char* const regression_estimates_name = "QLstima.dat";
const char* const regression_residuals_name = "QLresid.dat";
const char* const regression_result_word = "regression";

namespace {

// Reads one row of a matrix stored row after row. `stride` is the number of columns stored, not
// the number printed: with stride 4, row 2 and columns {0, 2, 3} it writes elements 8, 10 and 11.
// The line end comes with the last column, so an empty `columns` writes nothing at all.
void append_row(std::string& out, const std::vector<double>& values, size_t stride, size_t row,
                const std::vector<size_t>& columns, int width, int precision)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        append_fixed(out, width, precision, values[row * stride + columns[i]]);
        out += i + 1 < columns.size() ? "\t" : "\r\n";
    }
}

// The same indices in `shown` choose the heading, the rows and the columns, so the printed matrix
// stays square and its labels match its numbers. `matrix` must hold an entry for every name,
// hidden ones included, because the stride is the full count of names.
void append_variable_matrix(std::string& out, const RegressionResult& r,
                            const std::vector<double>& matrix, const std::vector<size_t>& shown)
{
    out += "___________|\t";
    for (size_t i = 0; i < shown.size(); ++i)
        c_append(out, i + 1 < shown.size() ? "%12s\t" : "%12s\r\n", r.names[shown[i]].c_str());
    for (size_t row : shown) {
        c_append(out, "%12s\t", r.names[row].c_str());
        append_row(out, matrix, r.names.size(), row, shown, 12, 4);
    }
}

// Width 0 means no padding: the number follows the tab directly, with six decimals.
void append_labelled(std::string& out, const char* label, double value)
{
    out += label;
    out += '\t';
    append_fixed(out, 0, 6, value);
    out += "\r\n";
}

// What an exact fit writes in place of a statistic that only measures rounding noise.
const char* const not_defined = "non definito";

// A statistic that an exact fit leaves undefined: `not_defined` in place of its number.
void append_statistic(std::string& out, const RegressionResult& r, int width, int precision,
                      double value)
{
    // The words are right-aligned like a number. They are 12 characters long, so they exactly fill
    // the 12-wide columns of the parameter tables; with width 0 they stand bare after the tab.
    if (r.exact_fit)
        c_append(out, "%*s", width, not_defined);
    else
        append_fixed(out, width, precision, value);
}

// The counterpart of append_labelled for values that lose their meaning in an exact fit. Which of
// the two a line uses decides whether its number survives such a fit.
void append_labelled_statistic(std::string& out, const RegressionResult& r, const char* label,
                               double value)
{
    out += label;
    out += '\t';
    append_statistic(out, r, 0, 6, value);
    out += "\r\n";
}

// When the series differ in length: the count used, the longest length, and each longer series.
void append_lengths(std::string& out, const RegressionResult& r)
{
    if (r.shortened_series.empty())
        return;
    c_append(out, "Serie di lunghezze diverse: usate le prime %i osservazioni di ciascuna\r\n",
             r.observations);
    c_append(out, "Osservazioni usate\t%i\r\n", r.observations);
    c_append(out, "Serie più lunga\t%i\r\n", r.longest_series);
    out += "Serie accorciate";
    // Names and lengths are paired by index, so both vectors need the same size. The first pair
    // follows a tab and later ones a comma, as in "Serie accorciate", tab, "a (120), b (130)".
    for (std::size_t i = 0; i < r.shortened_series.size(); ++i)
        c_append(out, "%s%s (%i)", i == 0 ? "\t" : ", ", r.shortened_series[i].c_str(),
                 r.shortened_lengths[i]);
    out += "\r\n";
}

// The block after the correlations of the estimates: fit, tests and criteria, then the p-value
// of every t ratio.
void append_inference(std::string& out, const RegressionResult& r)
{
    // Relies on the vectors of a fitted result, so format_regression_report calls it only after
    // its check of the outcome. R-squared, its adjusted form and the standard error are printed
    // even for an exact fit; the tests and criteria go through append_statistic.
    const RegressionInference& inf = r.inference;
    out += "\r\nStatistiche della regressione:\r\n";
    append_lengths(out, r);
    if (r.exact_fit)
        out += "Adattamento esatto: i residui sono nulli a meno degli arrotondamenti\r\n";
    // The label says which basis was used, since a centred and an uncentred R-squared are not
    // comparable.
    append_labelled(out, inf.centred ? "R-quadro" : "R-quadro non centrato", inf.r_squared);
    append_labelled(out, inf.centred ? "R-quadro corretto" : "R-quadro corretto non centrato",
                    inf.adjusted_r_squared);
    append_labelled(out, "Errore std. della regressione", inf.regression_sd);
    // The degrees of freedom, the statistic and its p-value share one line, so the pieces are
    // appended by hand instead of through the labelled helpers.
    c_append(out, "Test F (%i, %i)\t", inf.f_numerator_df, inf.f_denominator_df);
    append_statistic(out, r, 0, 6, inf.f_statistic);
    out += "\tp-value\t";
    append_statistic(out, r, 0, 6, inf.f_p_value);
    out += "\r\n";
    append_labelled_statistic(out, r, "Durbin-Watson", inf.durbin_watson);
    append_labelled_statistic(out, r, "Log-verosimiglianza", inf.log_likelihood);
    append_labelled_statistic(out, r, "AIC", inf.aic);
    append_labelled_statistic(out, r, "BIC", inf.bic);
    c_append(out, "Q di Ljung-Box dei residui (ritardo %i)\t", inf.ljung_box_lag);
    append_statistic(out, r, 0, 6, inf.ljung_box_q);
    out += "\tp-value\t";
    append_statistic(out, r, 0, 6, inf.ljung_box_p_value);
    out += "\r\n";
    out += "\r\nTest t dei parametri:";
    out += "\r\nVariabile\tCoeff./Err.Std.\tp-value\r\n";
    for (size_t j = 0; j < r.t_ratios.size(); ++j) {
        // names[0] is the dependent, so parameter j has the name at j + 1. The printed number
        // starts at first_parameter: j = 0 is B0 when there is an intercept and B1 when there is
        // none.
        c_append(out, "B%i %8s\t", static_cast<int>(j) + r.first_parameter, r.names[j + 1].c_str());
        append_statistic(out, r, 12, 5, r.t_ratios[j]);
        out += '\t';
        append_statistic(out, r, 12, 6, inf.p_values[j]);
        out += "\r\n";
    }
}

// The keys of a fitted regression, read off the same record as the report above: the counts,
// then for each parameter its row of the parameter table with the p-value of its t test, then
// the fit, the tests and the criteria of the inference block.
constexpr KeyRow<RegressionResult> count_keys[] = {
    {"observations", [](const RegressionResult& r) { return double(r.observations); }},
    {"parameters", [](const RegressionResult& r) { return double(r.regressors); }},
};

// Only when the series differ in length, as the report's lines of them.
constexpr KeyRow<RegressionResult> length_keys[] = {
    {"used_observations", [](const RegressionResult& r) { return double(r.observations); }},
    {"longest_series", [](const RegressionResult& r) { return double(r.longest_series); }},
};

// Here j is the position in the result's vectors, from 0. The number shown in the key's brackets
// is passed separately by regression_keys.
constexpr IndexedKeyRow<RegressionResult> parameter_keys[] = {
    {"coefficient", [](const RegressionResult& r, size_t j) { return r.coefficients[j]; }},
    {"std_error", [](const RegressionResult& r, size_t j) { return r.standard_errors[j]; }},
    {"t_ratio", [](const RegressionResult& r, size_t j) { return r.t_ratios[j]; }},
    {"p_value", [](const RegressionResult& r, size_t j) { return r.inference.p_values[j]; }},
};

// The order of these rows is the order of the keys. A name changed here must also be changed in
// the list of undefined statistics in regression_keys, which matches by text.
constexpr KeyRow<RegressionResult> inference_keys[] = {
    {"residual_sd", [](const RegressionResult& r) { return r.inference.regression_sd; }},
    {"r_squared", [](const RegressionResult& r) { return r.inference.r_squared; }},
    {"adjusted_r_squared",
     [](const RegressionResult& r) { return r.inference.adjusted_r_squared; }},
    {"f_statistic", [](const RegressionResult& r) { return r.inference.f_statistic; }},
    {"f_p_value", [](const RegressionResult& r) { return r.inference.f_p_value; }},
    {"durbin_watson", [](const RegressionResult& r) { return r.inference.durbin_watson; }},
    {"log_likelihood", [](const RegressionResult& r) { return r.inference.log_likelihood; }},
    {"aic", [](const RegressionResult& r) { return r.inference.aic; }},
    {"bic", [](const RegressionResult& r) { return r.inference.bic; }},
    {"ljung_box_lag", [](const RegressionResult& r) { return double(r.inference.ljung_box_lag); }},
    {"ljung_box_q", [](const RegressionResult& r) { return r.inference.ljung_box_q; }},
    {"ljung_box_p_value", [](const RegressionResult& r) { return r.inference.ljung_box_p_value; }},
};

std::string join(const std::string& folder, const char* name)
{
    // This test must come first, because back() on an empty string is undefined behaviour.
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

std::string format_regression_report(const RegressionResult& r)
{
    std::string out;
    if (r.outcome == RegressionOutcome::too_few_observations)
        return out;
    // Ends with a comma and no line end, so the observation count continues the same line; for
    // correlations alone the line starts with the count.
    if (!r.correlation_only)
        c_append(out, "Analisi di regressione sulla variabile %s,", r.names[0].c_str());
    c_append(out, "Numero osservazioni %i\r\n", r.observations);
    // Without observations the last row would have index -1, so the line is written only when
    // there is at least one.
    if (r.row_dates && r.observations > 0)
        c_append(out,
                 "Righe allineate per data (%s): da %s a %s, le date comuni a tutte le serie\r\n",
                 frequency_name(r.row_dates->frequency), period_label(*r.row_dates, 0).c_str(),
                 period_label(*r.row_dates, r.observations - 1).c_str());
    c_append(out, "%12s\t%12s\t%12s\t%12s\t%12s\t%12s\r\n", "Variabili", "Minimo", "Massimo",
             "Media", "Varianza", "ScarQuadMed");

    // Without an intercept intercept_column is -1, which equals no index, and every column is
    // shown. With a dependent, an intercept and two regressors it is 1, and `shown` becomes {0, 2,
    // 3}.
    std::vector<size_t> shown;
    for (size_t c = 0; c < r.names.size(); ++c)
        if (static_cast<int>(c) != r.intercept_column)
            shown.push_back(c);
    for (size_t c : shown) {
        const SeriesStatistics& s = r.statistics[c];
        c_append(out, "%12s", r.names[c].c_str());
        // The order of this list must follow the headings written above: minimum, maximum, mean,
        // variance, standard deviation.
        for (double value : {s.minimum, s.maximum, s.mean, s.variance, s.std_dev}) {
            out += '\t';
            append_fixed(out, 12, 5, value);
        }
        out += "\r\n";
    }

    out += "\r\nMatrice Variaze-Covarianze\r\n";
    append_variable_matrix(out, r, r.covariance, shown);
    out += "\r\nMatrice delle Correlazioni\r\n";
    append_variable_matrix(out, r, r.correlation, shown);
    // Any outcome other than fitted ends with the two matrices; the code below reads the
    // estimates.
    if (r.outcome != RegressionOutcome::fitted)
        return out;

    // This figure is the result's own field, while the inference block and the adjusted_r_squared
    // key read the one in `inference`.
    out += "\r\nR-quadro corretto\t";
    append_fixed(out, 0, 6, r.adjusted_r_squared);
    out += "\r\n";
    out += "\r\nParametri stimati:";
    out += "\r\nVariabile\tCoefficienti\tErrore.Std.\tCoeff./Err.Std.\r\n";
    const size_t p = r.coefficients.size();
    for (size_t j = 0; j < p; ++j) {
        c_append(out, "B%i %8s\t", static_cast<int>(j) + r.first_parameter, r.names[j + 1].c_str());
        append_fixed(out, 12, 5, r.coefficients[j]);
        out += '\t';
        append_fixed(out, 12, 5, r.standard_errors[j]);
        out += '\t';
        append_statistic(out, r, 12, 5, r.t_ratios[j]);
        out += "\r\n";
    }
    out += "\r\nMatrice delle correlazioni tra i parametri:";
    out += "\r\n___________|\t";
    for (size_t j = 0; j < p; ++j)
        c_append(out, j + 1 < p ? "B%i %8s\t" : "B%i %8s\r\n",
                 static_cast<int>(j) + r.first_parameter, r.names[j + 1].c_str());
    // The parameter matrix is p by p and keeps the intercept, unlike the variable matrices, so
    // every column is listed and the stride is p.
    std::vector<size_t> all(p);
    for (size_t j = 0; j < p; ++j)
        all[j] = j;
    for (size_t row = 0; row < p; ++row) {
        c_append(out, "B%i %8s\t", static_cast<int>(row) + r.first_parameter,
                 r.names[row + 1].c_str());
        append_row(out, r.parameter_correlation, p, row, all, 12, 4);
    }
    append_inference(out, r);
    return out;
}

// Builds all keys with their plain numbers first and then, for an exact fit, overwrites the
// undefined ones, so the key tables need no special case.
ResultKeys regression_keys(const RegressionResult& r)
{
    ResultKeys keys;
    if (r.outcome != RegressionOutcome::fitted)
        return keys;
    append_keys(keys, count_keys, r);
    if (r.row_dates) {
        // The rows' dates, as the calendar file writes them.
        keys.push_back({"dates", 0, frequency_word(r.row_dates->frequency)});
        keys.push_back({"first_date", 0, period_iso_text(*r.row_dates, 0)});
        // A fitted regression has more observations than parameters, so N is at least 1 and N - 1
        // is a valid row.
        keys.push_back({"last_date", 0, period_iso_text(*r.row_dates, r.observations - 1)});
    }
    if (!r.shortened_series.empty())
        append_keys(keys, length_keys, r);
    // The first index reads the vectors, the second is the number in the key: with first_parameter
    // 1, j = 0 gives coefficient[1].
    for (size_t j = 0; j < r.coefficients.size(); ++j)
        append_indexed_keys(keys, parameter_keys, r, j, j + static_cast<size_t>(r.first_parameter));
    append_keys(keys, inference_keys, r);
    if (r.exact_fit) {
        // The statistics the report gives as not defined, so also here.
        static const std::vector<std::string> undefined{
            "t_ratio",        "p_value", "f_statistic", "f_p_value",   "durbin_watson",
            "log_likelihood", "aic",     "bic",         "ljung_box_q", "ljung_box_p_value"};
        for (ResultKey& key : keys) {
            // Cuts the parameter number off, so "t_ratio[2]" is looked up as "t_ratio". A key
            // without a bracket makes find return npos, and substr then keeps it whole. The
            // comparison is exact, so ljung_box_lag keeps its number.
            const std::string base = key.key.substr(0, key.key.find('['));
            if (std::find(undefined.begin(), undefined.end(), base) != undefined.end()) {
                key.value = std::numeric_limits<double>::quiet_NaN();
                key.text = not_defined;
            }
        }
    }
    return keys;
}

// For too few observations both the report and the keys come out empty.
ResultDescription describe_regression(const RegressionResult& r)
{
    return {regression_result_word, regression_report_name, format_regression_report(r),
            regression_keys(r)};
}

std::string format_regression_series(const std::vector<double>& values, SeriesNumberForm form)
{
    std::string out;
    // An estimate that saves reallocations, not a limit: "-1234.567890" with CR LF takes 14 bytes,
    // and longer values just make the string grow.
    out.reserve(values.size() * 14);
    if (form == SeriesNumberForm::exact) {
        for (const double v : values)
            append_series_line(out, v, form);
        return out;
    }
    // std::to_chars gives the bytes of "%f" (both round exactly) without the C library's format
    // parsing; a finite double has at most 309 digits before the point.
    char text[330];
    for (double v : values) {
        if (std::isfinite(v)) {
            // The longest text is a sign, 309 digits, the point and six decimals, 317 characters
            // in all. It fits the buffer, so the conversion cannot run out of room and its error
            // code is not read.
            const std::to_chars_result end =
                std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
            out.append(text, end.ptr);
        } else {
            // Infinities and non-numbers take the report's own path, so both spell them alike.
            append_fixed(out, 0, 6, v);
        }
        out += "\r\n";
    }
    return out;
}

RegressionFilesWritten write_regression_files(const RegressionResult& r, const std::string& folder)
{
    // The default value has ok set: writing nothing is a success here. Returning early also avoids
    // formatting a description that would not be used.
    if (r.outcome == RegressionOutcome::too_few_observations)
        return {};
    return write_regression_files(r, describe_regression(r), folder);
}

// `names` and `texts` run in parallel, and `files` keeps their order with any calendars appended.
// The error handling below turns an index back into a name by that order.
RegressionFilesWritten write_regression_files(const RegressionResult& r,
                                              const ResultDescription& description,
                                              const std::string& folder, SeriesNumberForm form)
{
    RegressionFilesWritten written;
    if (r.outcome == RegressionOutcome::too_few_observations)
        return written;
    // Every file is formatted before any is written, and all are replaced together.
    std::vector<const char*> names = {regression_report_name};
    std::vector<std::string_view> texts = {description.report};
    std::vector<std::string> series;
    if (r.outcome == RegressionOutcome::fitted) {
        names.insert(names.end(), {regression_estimates_name, regression_residuals_name});
        series.push_back(format_regression_series(r.fitted, form));
        series.push_back(format_regression_series(r.residuals, form));
        // The views are taken only once both strings are in `series`. A push_back that reallocates
        // moves the strings, and a view of a short one, stored inside the string object itself,
        // would then dangle.
        texts.insert(texts.end(), series.begin(), series.end());
    }
    std::vector<FileContents> files;
    for (std::size_t i = 0; i < names.size(); ++i)
        files.push_back({join(folder, names[i]), texts[i]});
    // Rows aligned by date: the estimates and residuals have those dates beside them.
    std::string dates;
    const bool dated = r.outcome == RegressionOutcome::fitted && r.row_dates.has_value();
    // Both calendars carry the same text, since estimates and residuals share their rows. They
    // must be added in the order estimates, residuals.
    if (dated) {
        dates = calendar_file_text(*r.row_dates, r.observations);
        for (const char* name : {regression_estimates_name, regression_residuals_name})
            files.push_back({calendar_path(join(folder, name)), dates});
    }
    const int failed = replace_files(files);
    if (failed >= 0) {
        written.ok = false;
        // A negative result means success; otherwise it is the index of the file that failed. In a
        // dated, fitted run `names` has 3 entries, so 0 to 2 are the report, estimates and
        // residuals, 3 is the calendar of the estimates and 4 that of the residuals. The name is
        // given without the folder.
        written.failed_file = failed < static_cast<int>(names.size())
                                  ? names[static_cast<std::size_t>(failed)]
                                  : calendar_path(failed == static_cast<int>(names.size())
                                                      ? regression_estimates_name
                                                      : regression_residuals_name);
        // Returns before the removal of old calendars, so after a failure the old series files
        // still have their dates beside them.
        return written;
    }
    // Dates an earlier run left beside those files are not the new values' dates.
    if (r.outcome == RegressionOutcome::fitted && !dated)
        for (const char* name : {regression_estimates_name, regression_residuals_name})
            std::remove(calendar_path(join(folder, name)).c_str());
    return written;
}

} // namespace quilmor
