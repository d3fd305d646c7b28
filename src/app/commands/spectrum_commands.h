// The autocorrelation and spectrum charts of the current series ("&Analisi" menu).
#pragma once

namespace quilmor {

// 1012: view mode 2 and, on the cleared graph area, lags 0 to 39 at most of the autocorrelation
// in correlation mode. Needs two values at least (the dispatch's guard).
void show_autocorrelation_chart();

// 8001: view mode 9 and, on the cleared graph area, the partial autocorrelations of lags 1 to
// min(n - 1, 400); nothing with fewer than 2 values.
void show_partial_autocorrelation_chart();

// 1013: view mode 3 and, on the cleared graph area, the n / 2 points of the spectrum.
void show_spectrum_chart();

} // namespace quilmor
