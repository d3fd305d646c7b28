// The model report "QLarima.txt", the `print model` keys and the series files of a fitted
// seasonal ARIMA: the forecasts "QLprev.dat", their 95 % bounds "QLprev95inf.dat" and
// "QLprev95sup.dat", and the residuals "QLresarima.dat".
#pragma once

#include "calendar/calendar.h"

#include "analysis/result_report.h"
#include "files/series_file.h"
#include "timeseries/arima.h"
#include "timeseries/arima_forecast.h"

#include <string>
#include <vector>

namespace quilmor {

extern const char* const arima_report_name;         // "QLarima.txt"
extern const char* const arima_forecast_name;       // "QLprev.dat"
extern const char* const arima_forecast_lower_name; // "QLprev95inf.dat"
extern const char* const arima_forecast_upper_name; // "QLprev95sup.dat"
extern const char* const arima_residuals_name;      // "QLresarima.dat"
extern const char* const arima_result_word;         // "model"

// A model of the automatic order's ranking.
struct RankedArima {
    ArimaOrder order;
    double aicc = 0;
};

// A fitted model as the user sees it: the fit, its forecasts and, when the order was chosen
// automatically, how d was chosen and the best models by AICc.
struct ArimaResult {
    std::string series_name;
    ArimaFit fit;
    ArimaForecast forecast;
    bool automatic = false;
    std::vector<double> kpss_statistics; // the level statistic of y, its difference, ... in turn
    std::size_t models_fitted = 0, models_tried = 0;
    std::vector<RankedArima> best; // at most ten, smallest AICc first
};

// "ARIMA(p,d,q)" or "ARIMA(p,d,q)(P,D,Q)[s]".
std::string arima_order_text(const ArimaOrder& order);

// The report's bytes, CR LF line ends: the model and its sign convention, the observations, each
// coefficient with its standard error, z and p-value, sigma^2, the log-likelihood and the
// criteria, the Ljung-Box test of the residuals and the forecasts. For a fitted result only.
std::string format_arima_report(const ArimaResult& result);

// The keys of `print model`: order (the seven numbers as text), observations; for each
// coefficient i from 1, parameter[i] (its name), estimate[i], std_error[i], z[i], p_value[i];
// then sigma2, log_likelihood, aic, aicc, bic, ljung_box_lag, ljung_box_q, ljung_box_p_value;
// for each step k from 1 forecast[k], forecast_se[k], lower_80[k], upper_80[k], lower_95[k],
// upper_95[k].
ResultKeys arima_keys(const ArimaResult& result);

ResultDescription describe_arima(const ArimaResult& result);

// Writes the four series files into `folder` (empty: the current folder), each value with "%f"
// (or in `form`), all replaced together or none; answers the name of the first that could not
// be written, empty when all are in place. With the `calendar` of the series of `count` values
// the model was fitted to, the files have their dates beside them, replaced with them: the
// forecasts continue a regular calendar from the period after the last value (a `dates`
// calendar has no dates to continue), the residuals have the dates of the last values; without
// one, calendars earlier files of those names left are removed.
std::string write_arima_files(const ArimaResult& result, const std::string& folder,
                              SeriesNumberForm form = SeriesNumberForm::fixed,
                              const Calendar* calendar = nullptr, std::int64_t count = 0);

} // namespace quilmor
