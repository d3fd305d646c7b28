// The seasonal ARIMA model of the "&Analisi" menu: the dialog, the fit (or the automatic order),
// the forecasts, the report and the series files.
#pragma once

#include "timeseries/arima_report.h"

namespace quilmor {

// The messages of the model's guards; the first two name the model (arima_order_text).
std::string model_too_few_message(const ArimaFit& fit);
std::string model_not_fitted_message(const ArimaOrder& order);
extern const char* const model_not_finite_message;
extern const char* const model_none_fitted_message;

// 8010: asks the model dialog (the period proposed from the radial chart's), fits the model to
// the current series, or chooses its order automatically, forecasts it, writes "QLprev.dat",
// "QLprev95inf.dat", "QLprev95sup.dat" and "QLresarima.dat" (all or none) and shows the report
// "QLarima.txt" after drawing the forecast view (8011). A series with non-finite values, too few
// observations for the model or a model the search cannot fit end with a warning that says so, and
// nothing is written. The keys of a fitted model are kept under "model"; a run that fits none
// forgets those of the run before.
void run_arima_model();

// 8011: the forecast view of the last fitted model (view mode 11), while the current series is
// the one it was fitted to; otherwise nothing happens.
void show_forecast_view();

} // namespace quilmor
