// Text of the model report, its keys and the series files of the forecasts and residuals.
#include "timeseries/arima_report.h"

#include "calendar/calendar.h"

#include "files/c_format.h"
#include "files/replace_file.h"
#include "regression/regression_report.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace quilmor {

// The report's name leaves through describe_arima; write_arima_files joins the four .dat names to
// its folder and derives the names of their calendar files from them.
const char* const arima_report_name = "QLarima.txt";
const char* const arima_forecast_name = "QLprev.dat";
const char* const arima_forecast_lower_name = "QLprev95inf.dat";
const char* const arima_forecast_upper_name = "QLprev95sup.dat";
const char* const arima_residuals_name = "QLresarima.dat";
const char* const arima_result_word = "model";

namespace {

void append_labelled(std::string& out, const char* label, double value)
{
    out += label;
    out += '\t';
    append_fixed(out, 0, 6, value);
    out += "\r\n";
}

// The order as bare numbers for the keys: ARIMA(1,1,1)(0,1,1)[12] becomes "1 1 1 0 1 1 12". The
// seasonal numbers are there even without a season, so the count of fields is fixed; the mean is
// not among them.
std::string order_numbers(const ArimaOrder& o)
{
    return c_format("%i %i %i %i %i %i %i", o.p, o.d, o.q, o.seasonal_p, o.seasonal_d, o.seasonal_q,
                    o.period);
}

constexpr KeyRow<ArimaResult> count_keys[] = {
    {"observations", [](const ArimaResult& r) { return double(r.fit.observations); }},
};

// Each row reads its own vector at the 0-based i without a check, so standard_errors, z and
// p_values must be as long as estimates, whose size drives the loop in arima_keys.
constexpr IndexedKeyRow<ArimaResult> parameter_keys[] = {
    {"estimate", [](const ArimaResult& r, std::size_t i) { return r.fit.estimates[i]; }},
    {"std_error", [](const ArimaResult& r, std::size_t i) { return r.fit.standard_errors[i]; }},
    {"z", [](const ArimaResult& r, std::size_t i) { return r.fit.z[i]; }},
    {"p_value", [](const ArimaResult& r, std::size_t i) { return r.fit.p_values[i]; }},
};

// The degrees of freedom of the Ljung-Box test are given in the report text only, not here.
constexpr KeyRow<ArimaResult> fit_keys[] = {
    {"sigma2", [](const ArimaResult& r) { return r.fit.sigma2; }},
    {"log_likelihood", [](const ArimaResult& r) { return r.fit.log_likelihood; }},
    {"aic", [](const ArimaResult& r) { return r.fit.aic; }},
    {"aicc", [](const ArimaResult& r) { return r.fit.aicc; }},
    {"bic", [](const ArimaResult& r) { return r.fit.bic; }},
    {"ljung_box_lag", [](const ArimaResult& r) { return double(r.fit.ljung_box_lag); }},
    {"ljung_box_q", [](const ArimaResult& r) { return r.fit.ljung_box_q; }},
    {"ljung_box_p_value", [](const ArimaResult& r) { return r.fit.ljung_box_p_value; }},
};

// k is 0-based, so k = 0 reads the forecast one step ahead; arima_keys publishes it under index 1.
constexpr IndexedKeyRow<ArimaResult> forecast_keys[] = {
    {"forecast", [](const ArimaResult& r, std::size_t k) { return r.forecast.point[k]; }},
    {"forecast_se",
     [](const ArimaResult& r, std::size_t k) { return r.forecast.standard_error[k]; }},
    {"lower_80", [](const ArimaResult& r, std::size_t k) { return r.forecast.lower_80[k]; }},
    {"upper_80", [](const ArimaResult& r, std::size_t k) { return r.forecast.upper_80[k]; }},
    {"lower_95", [](const ArimaResult& r, std::size_t k) { return r.forecast.lower_95[k]; }},
    {"upper_95", [](const ArimaResult& r, std::size_t k) { return r.forecast.upper_95[k]; }},
};

// An empty folder gives the bare name, thus a path relative to the working directory; "out" and
// "out/" both give "out/" and the name.
std::string join(const std::string& folder, const char* name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

// The usual notation, such as ARIMA(1,1,1)(0,1,1)[12]. A period of 0 or 1 means no season and
// drops the second bracket and the period.
std::string arima_order_text(const ArimaOrder& o)
{
    std::string text = c_format("ARIMA(%i,%i,%i)", o.p, o.d, o.q);
    if (o.period > 1)
        c_append(text, "(%i,%i,%i)[%i]", o.seasonal_p, o.seasonal_d, o.seasonal_q, o.period);
    return text;
}

// Builds the whole text in memory with CRLF line ends and touches no file. The outcome of the fit
// is not tested here, unlike in arima_keys; the boundary, automatic choice and forecast sections
// appear only when their flags are set.
std::string format_arima_report(const ArimaResult& r)
{
    const ArimaFit& f = r.fit;
    const ArimaOrder& o = f.order;
    std::string out = "Modello " + arima_order_text(o);
    if (o.mean)
        out += " con media";
    if (!r.series_name.empty())
        out += " di " + r.series_name;
    out += "\r\n";
    out += "w = (1 - B)^d (1 - B^s)^D y,  phi(B) Phi(B^s) (w_t - mu) = theta(B) Theta(B^s) e_t\r\n";
    out += "Segni: phi(B) = 1 - phi1 B - ... - phip B^p,  theta(B) = 1 + theta1 B + ... + "
           "thetaq B^q (le parti stagionali allo stesso modo in B^s)\r\n";
    out += "Stima di massima verosimiglianza esatta (algoritmo delle innovazioni), sigma^2 "
           "concentrata\r\n";
    c_append(out, "Osservazioni\t%zu, usate %zu dopo le differenze\r\n", f.length, f.observations);
    c_append(out, "Gradiente relativo all'ottimo\t%.3g\r\n", f.gradient);
    if (f.on_boundary) {
        out += "L'ottimo e' sul bordo di stazionarita' o invertibilita' (";
        // Separators go before all parts but the first, as in "ar, sma".
        for (std::size_t i = 0; i < f.boundary_parts.size(); ++i)
            out += (i > 0 ? ", " : "") + f.boundary_parts[i];
        out += "): gli errori standard non valgono\r\n";
    }
    if (r.automatic) {
        out += "\r\nScelta automatica dell'ordine:\r\n";
        // The position k is itself the number of differences taken before that test. A statistic
        // above 0.463 rejects level stationarity at 5%; one equal to it does not.
        for (std::size_t k = 0; k < r.kpss_statistics.size(); ++k) {
            c_append(out, "KPSS di livello dopo %zu differenze\t", k);
            append_fixed(out, 0, 6, r.kpss_statistics[k]);
            out += r.kpss_statistics[k] > 0.463 ? "\t> 0.463 (5%)\r\n" : "\t<= 0.463 (5%)\r\n";
        }
        // The limits in brackets are fixed text, not read from the result, so they have to be kept
        // in step by hand with the search that fills models_tried.
        c_append(out, "Modelli stimati\t%zu su %zu (p, q <= 5, P, Q <= 2, p + q + P + Q <= 8)\r\n",
                 r.models_fitted, r.models_tried);
        out += "I migliori per AICc:\r\n";
        for (const RankedArima& m : r.best) {
            // Names are padded to 28 characters to line up the AICc column, and a longer one is
            // not cut. The temporary string behind c_str() lives until the call returns.
            c_append(out, "%-28s\t",
                     (arima_order_text(m.order) + (m.order.mean ? " media" : "")).c_str());
            append_fixed(out, 12, 4, m.aicc);
            out += "\r\n";
        }
    }
    out += "\r\nParametro\t       Stima\t Errore std.\t           z\t     p-value\r\n";
    // One row per coefficient, in the order of names: ar, ma, sar, sma, then the mean. The five
    // vectors are read at the same index.
    for (std::size_t i = 0; i < f.estimates.size(); ++i) {
        c_append(out, "%-9s\t", f.names[i].c_str());
        append_fixed(out, 12, 6, f.estimates[i]);
        out += '\t';
        append_fixed(out, 12, 6, f.standard_errors[i]);
        out += '\t';
        append_fixed(out, 12, 4, f.z[i]);
        out += '\t';
        append_fixed(out, 12, 6, f.p_values[i]);
        out += "\r\n";
    }
    out += "\r\n";
    append_labelled(out, "sigma^2", f.sigma2);
    append_labelled(out, "Log-verosimiglianza", f.log_likelihood);
    append_labelled(out, "AIC", f.aic);
    append_labelled(out, "AICc", f.aicc);
    append_labelled(out, "BIC", f.bic);
    // The extra 1 is sigma^2, which arima_coefficient_count leaves out: ARIMA(1,1,1)(0,1,1)[12]
    // without a mean has 3 coefficients and prints 4.
    c_append(out, "(parametri contati compreso sigma^2: %i)\r\n", arima_coefficient_count(o) + 1);
    c_append(out, "Q di Ljung-Box dei residui (ritardo %i, gradi di liberta' %i)\t",
             f.ljung_box_lag, f.ljung_box_df);
    append_fixed(out, 0, 6, f.ljung_box_q);
    out += "\tp-value\t";
    append_fixed(out, 0, 6, f.ljung_box_p_value);
    out += "\r\n";
    // A horizon of 0 leaves ok false in forecast_arima, so the section is then left out
    // altogether.
    if (r.forecast.ok) {
        out += "\r\nPrevisioni\r\n";
        out += "   h\t  Previsione\t Errore std.\t     80% inf\t     80% sup\t     95% inf\t"
               "     95% sup\r\n";
        for (std::size_t k = 0; k < r.forecast.point.size(); ++k) {
            c_append(out, "%4zu", k + 1);
            for (double v :
                 {r.forecast.point[k], r.forecast.standard_error[k], r.forecast.lower_80[k],
                  r.forecast.upper_80[k], r.forecast.lower_95[k], r.forecast.upper_95[k]}) {
                out += '\t';
                append_fixed(out, 12, 6, v);
            }
            out += "\r\n";
        }
    }
    return out;
}

// A model that was not fitted gives no keys at all, so its unset zeros are not taken for results.
// Otherwise the order comes first, then the count, the parameters, the criteria and the forecasts.
ResultKeys arima_keys(const ArimaResult& r)
{
    ResultKeys keys;
    if (r.fit.outcome != ArimaOutcome::fitted)
        return keys;
    keys.push_back({"order", 0, order_numbers(r.fit.order)});
    append_keys(keys, count_keys, r);
    for (std::size_t i = 0; i < r.fit.estimates.size(); ++i) {
        // The coefficient's name is text, so its entry carries 0 in the number's place; the
        // numeric keys of the same parameter follow under the same 1-based index.
        keys.push_back({indexed_key("parameter", i + 1), 0, r.fit.names[i]});
        append_indexed_keys(keys, parameter_keys, r, i, i + 1);
    }
    append_keys(keys, fit_keys, r);
    if (r.forecast.ok)
        for (std::size_t k = 0; k < r.forecast.point.size(); ++k)
            append_indexed_keys(keys, forecast_keys, r, k, k + 1);
    return keys;
}

ResultDescription describe_arima(const ArimaResult& r)
{
    return {arima_result_word, arima_report_name, format_arima_report(r), arima_keys(r)};
}

// Writes the forecasts, their 95% limits and the residuals, with a calendar file beside each
// series that has dates. All go to replace_files in one call. Returns an empty string on success,
// else the name of a file that failed. The forecasts are dated from position count of the calendar
// on, the residuals up to it.
std::string write_arima_files(const ArimaResult& r, const std::string& folder,
                              SeriesNumberForm form, const Calendar* calendar, std::int64_t count)
{
    // texts, names, dates and dated share one index: 0 forecast, 1 lower limit, 2 upper limit, 3
    // residuals.
    const std::string texts[] = {
        format_regression_series(r.forecast.point, form),
        format_regression_series(r.forecast.lower_95, form),
        format_regression_series(r.forecast.upper_95, form),
        format_regression_series(r.fit.residuals, form),
    };
    const char* const names[] = {arima_forecast_name, arima_forecast_lower_name,
                                 arima_forecast_upper_name, arima_residuals_name};
    std::vector<FileContents> files;
    for (std::size_t i = 0; i < 4; ++i)
        files.push_back({join(folder, names[i]), texts[i]});
    // The dates of each file: the forecasts' steps after the last value, the residuals' values.
    std::string dates[4];
    bool dated[4] = {false, false, false, false};
    if (calendar != nullptr) {
        const auto steps = static_cast<std::int64_t>(r.forecast.point.size());
        // Only a regular calendar is asked for dates past the last value; with an irregular one
        // the three forecast files stay undated, while the residuals can still be dated.
        if (calendar->regular() && steps > 0) {
            const std::string text =
                calendar_file_text(calendar_part(*calendar, count, steps), steps);
            for (std::size_t i = 0; i < 3; ++i) {
                dates[i] = text;
                dated[i] = true;
            }
        }
        const auto residuals = static_cast<std::int64_t>(r.fit.residuals.size());
        // Differencing shortens the series at its start, so the residuals belong to the last
        // values: with count 144 and 131 residuals their dates start at position 13. More
        // residuals than count would make that start negative.
        if (residuals > 0 && residuals <= count) {
            dates[3] = calendar_file_text(calendar_part(*calendar, count - residuals, residuals),
                                          residuals);
            dated[3] = true;
        }
    }
    // Added after the four series files, so positions 0 to 3 of files match names.
    for (std::size_t i = 0; i < 4; ++i)
        if (dated[i])
            files.push_back({calendar_path(join(folder, names[i])), dates[i]});
    const int failed = replace_files(files);
    if (failed >= 4)
        return calendar_path(names[static_cast<std::size_t>(failed - 4)]);
    if (failed >= 0)
        return names[failed];
    // A calendar file left in the folder by another run would otherwise date the new series
    // wrongly. This runs only once the replacement has succeeded, and a file that does not exist
    // is no error.
    for (std::size_t i = 0; i < 4; ++i)
        if (!dated[i])
            std::remove(calendar_path(join(folder, names[i])).c_str());
    return std::string();
}

} // namespace quilmor
