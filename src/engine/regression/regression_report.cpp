// Text of the regression report and of the fitted-value and residual series files.
#include "regression/regression_report.h"

#include "files/c_format.h"
#include "files/replace_file.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace quilmor {

// Turns a computed RegressionResult into text and, through write_regression_files, into files on
// disk. The outcome decides how far the work goes: too few observations give no text, an outcome
// other than fitted ends the report after the two variable matrices, and a fitted one adds
// estimates, inference and the two series files. The report is built by appending to one string,
// with append_fixed shaping its decimal values. In names, entry 0 is the dependent and entry j + 1
// belongs to parameter j, printed with the number j + first_parameter. regression_numbers reads
// the same result without going through the text.
const char* const regression_report_name = "Quilmor.txt";
const char* const regression_estimates_name = "QLstima.dat";
const char* const regression_residuals_name = "QLresid.dat";

namespace {

// "%<width>.<precision>f", with a fixed spelling of infinities and non-numbers (the C library's
// own varies, and gives a sign to a not-a-number).
void append_fixed(std::string& out, int width, int precision, double value)
{
    // The not-a-number test must come before the sign test: a NaN fails value > 0 and would
    // otherwise be written as "-inf". A width of 0 pads nothing.
    if (std::isfinite(value))
        c_append(out, "%*.*f", width, precision, value);
    else if (std::isnan(value))
        c_append(out, "%*s", width, "nan");
    else
        c_append(out, "%*s", width, value > 0 ? "inf" : "-inf");
}

// The matrix is stored row after row, with stride values in each full row, and columns picks which
// of them to print. With stride 4, row 2 and column 3 the value is at 2 * 4 + 3 = 11. An empty
// columns list writes nothing, not even a line end.
void append_row(std::string& out, const std::vector<double>& values, size_t stride, size_t row,
                const std::vector<size_t>& columns, int width, int precision)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        append_fixed(out, width, precision, values[row * stride + columns[i]]);
        out += i + 1 < columns.size() ? "\t" : "\r\n";
    }
}

// The same list picks rows and columns, so the printed matrix is square and its labels match on
// both sides. The stride is the full names.size(), not shown.size(), because the stored matrix
// still holds the column that is left out.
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

// Width 0 gives the value without padding, since these lines are separated by a tab and not
// aligned in columns.
void append_labelled(std::string& out, const char* label, double value)
{
    out += label;
    out += '\t';
    append_fixed(out, 0, 6, value);
    out += "\r\n";
}

// The block after the correlations of the estimates: fit, tests and criteria, then the p-value
// of every t ratio.
void append_inference(std::string& out, const RegressionResult& r)
{
    const RegressionInference& inf = r.inference;
    out += "\r\nStatistiche della regressione:\r\n";
    // The label follows the same centred flag for both coefficients, so the reader can tell on
    // which basis they were computed.
    append_labelled(out, inf.centred ? "R-quadro" : "R-quadro non centrato", inf.r_squared);
    append_labelled(out, inf.centred ? "R-quadro corretto" : "R-quadro corretto non centrato",
                    inf.adjusted_r_squared);
    append_labelled(out, "Errore std. della regressione", inf.regression_sd);
    c_append(out, "Test F (%i, %i)\t", inf.f_numerator_df, inf.f_denominator_df);
    append_fixed(out, 0, 6, inf.f_statistic);
    out += "\tp-value\t";
    append_fixed(out, 0, 6, inf.f_p_value);
    out += "\r\n";
    append_labelled(out, "Durbin-Watson", inf.durbin_watson);
    append_labelled(out, "Log-verosimiglianza", inf.log_likelihood);
    append_labelled(out, "AIC", inf.aic);
    append_labelled(out, "BIC", inf.bic);
    c_append(out, "Q di Ljung-Box dei residui (ritardo %i)\t", inf.ljung_box_lag);
    append_fixed(out, 0, 6, inf.ljung_box_q);
    out += "\tp-value\t";
    append_fixed(out, 0, 6, inf.ljung_box_p_value);
    out += "\r\n";
    out += "\r\nTest t dei parametri:";
    out += "\r\nVariabile\tCoeff./Err.Std.\tp-value\r\n";
    // p_values is read in step with t_ratios and must have at least as many entries.
    for (size_t j = 0; j < r.t_ratios.size(); ++j) {
        // With first_parameter 0 the first row is B0, with 1 it is B1; in both cases its name is
        // names[1], because names[0] is the dependent.
        c_append(out, "B%i %8s\t", static_cast<int>(j) + r.first_parameter, r.names[j + 1].c_str());
        append_fixed(out, 12, 5, r.t_ratios[j]);
        out += '\t';
        append_fixed(out, 12, 6, inf.p_values[j]);
        out += "\r\n";
    }
}

// The empty test also guards back(), which needs a non-empty string. "out" and "out/" both give
// "out/Quilmor.txt", and an empty folder gives the bare name, which is relative to the current
// folder.
std::string join(const std::string& folder, const char* name)
{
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
    // No line end here: the observation count goes on the same line. In correlation mode the line
    // starts with the count instead.
    if (!r.correlation_only)
        c_append(out, "Analisi di regressione sulla variabile %s,", r.names[0].c_str());
    c_append(out, "Numero osservazioni %i\r\n", r.observations);
    c_append(out, "%12s\t%12s\t%12s\t%12s\t%12s\t%12s\r\n", "Variabili", "Minimo", "Massimo",
             "Media", "Varianza", "ScarQuadMed");

    // Column numbers to print, in their original order. With three columns and intercept_column 1
    // this becomes {0, 2}; an intercept_column that matches no column leaves them all in. The
    // table and both matrices share this list, so their rows correspond.
    std::vector<size_t> shown;
    for (size_t c = 0; c < r.names.size(); ++c)
        if (static_cast<int>(c) != r.intercept_column)
            shown.push_back(c);
    for (size_t c : shown) {
        const SeriesStatistics& s = r.statistics[c];
        c_append(out, "%12s", r.names[c].c_str());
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
    // Everything below reads the estimates, so an outcome without a fit returns the statistics and
    // matrices alone.
    if (r.outcome != RegressionOutcome::fitted)
        return out;

    // Printed from the result's own field; append_inference and regression_numbers take the field
    // of the same name in r.inference.
    out += "\r\nR-quadro corretto\t";
    append_fixed(out, 0, 6, r.adjusted_r_squared);
    out += "\r\n";
    out += "\r\nParametri stimati:";
    out += "\r\nVariabile\tCoefficienti\tErrore.Std.\tCoeff./Err.Std.\r\n";
    const size_t p = r.coefficients.size();
    // standard_errors and t_ratios run parallel to coefficients and are indexed by the same j.
    for (size_t j = 0; j < p; ++j) {
        c_append(out, "B%i %8s\t", static_cast<int>(j) + r.first_parameter, r.names[j + 1].c_str());
        append_fixed(out, 12, 5, r.coefficients[j]);
        out += '\t';
        append_fixed(out, 12, 5, r.standard_errors[j]);
        out += '\t';
        append_fixed(out, 12, 5, r.t_ratios[j]);
        out += "\r\n";
    }
    out += "\r\nMatrice delle correlazioni tra i parametri:";
    out += "\r\n___________|\t";
    for (size_t j = 0; j < p; ++j)
        c_append(out, j + 1 < p ? "B%i %8s\t" : "B%i %8s\r\n",
                 static_cast<int>(j) + r.first_parameter, r.names[j + 1].c_str());
    // append_row wants a column list, so the parameter matrix gets the full one: for p = 3 it is
    // {0, 1, 2}. This matrix is p by p and indexed by parameter, not by data column, hence the
    // stride p and no column left out.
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

// The order of insertion is the order promised to callers, so a new number must be placed with
// that in mind. Counts and degrees such as the lag are converted to double to share the one list.
std::vector<std::pair<std::string, double>> regression_numbers(const RegressionResult& r)
{
    std::vector<std::pair<std::string, double>> numbers;
    if (r.outcome != RegressionOutcome::fitted)
        return numbers;
    const RegressionInference& inf = r.inference;
    numbers.emplace_back("observations", r.observations);
    numbers.emplace_back("parameters", r.regressors);
    for (size_t j = 0; j < r.coefficients.size(); ++j) {
        // Uses the report's numbering, so "coefficient[0]" here is the row B0 there.
        const std::string index =
            "[" + std::to_string(static_cast<int>(j) + r.first_parameter) + "]";
        numbers.emplace_back("coefficient" + index, r.coefficients[j]);
        numbers.emplace_back("std_error" + index, r.standard_errors[j]);
        numbers.emplace_back("t_ratio" + index, r.t_ratios[j]);
        numbers.emplace_back("p_value" + index, inf.p_values[j]);
    }
    numbers.emplace_back("residual_sd", inf.regression_sd);
    numbers.emplace_back("r_squared", inf.r_squared);
    numbers.emplace_back("adjusted_r_squared", inf.adjusted_r_squared);
    numbers.emplace_back("f_statistic", inf.f_statistic);
    numbers.emplace_back("f_p_value", inf.f_p_value);
    numbers.emplace_back("durbin_watson", inf.durbin_watson);
    numbers.emplace_back("log_likelihood", inf.log_likelihood);
    numbers.emplace_back("aic", inf.aic);
    numbers.emplace_back("bic", inf.bic);
    numbers.emplace_back("ljung_box_lag", inf.ljung_box_lag);
    numbers.emplace_back("ljung_box_q", inf.ljung_box_q);
    numbers.emplace_back("ljung_box_p_value", inf.ljung_box_p_value);
    return numbers;
}

std::string format_regression_series(const std::vector<double>& values)
{
    std::string out;
    // Only a starting size: "1234.567890" with its line end takes 13 bytes, and the string grows
    // when values are longer.
    out.reserve(values.size() * 14);
    // std::to_chars gives the bytes of "%f" (both round exactly) without the C library's format
    // parsing; a finite double has at most 309 digits before the point.
    char text[330];
    for (double v : values) {
        if (std::isfinite(v)) {
            // The buffer cannot run out: a sign, 309 digits, the point and 6 decimals make 317
            // characters, below 330. to_chars writes no terminating zero, so the text is taken up
            // to end.ptr.
            const std::to_chars_result end =
                std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
            out.append(text, end.ptr);
        } else {
            // Goes through append_fixed so that the series files spell "inf", "-inf" and "nan" as
            // the report does.
            append_fixed(out, 0, 6, v);
        }
        out += "\r\n";
    }
    return out;
}

// Returns ok as true for too few observations as well, since having nothing to write is not a
// failure.
RegressionFilesWritten write_regression_files(const RegressionResult& r, const std::string& folder)
{
    RegressionFilesWritten written;
    if (r.outcome == RegressionOutcome::too_few_observations)
        return written;
    // Every file is formatted before any is written, and all are replaced together.
    std::vector<const char*> names = {regression_report_name};
    std::vector<std::string> texts = {format_regression_report(r)};
    // names and texts must grow together and in the same order, because the loop below pairs them
    // by index.
    if (r.outcome == RegressionOutcome::fitted) {
        names.insert(names.end(), {regression_estimates_name, regression_residuals_name});
        texts.push_back(format_regression_series(r.fitted));
        texts.push_back(format_regression_series(r.residuals));
    }
    std::vector<FileContents> files;
    for (std::size_t i = 0; i < names.size(); ++i)
        files.push_back({join(folder, names[i]), texts[i]});
    // A result of 0 or more is the index of the file that failed, in the order of files, and so
    // also in names. The caller gets the bare name, without the folder.
    const int failed = replace_files(files);
    if (failed >= 0) {
        written.ok = false;
        written.failed_file = names[static_cast<std::size_t>(failed)];
    }
    return written;
}

} // namespace quilmor
