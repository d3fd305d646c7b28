// The tests of the current series that write a report ("&Analisi" menu): the correlogram table
// and the unit-root tests.
#pragma once

namespace quilmor {

// 8002: asks "Numero di ritardi" (proposed min(n - 1, max(10, floor(10 log10 n)))), writes
// "QLcorrel.txt" with the autocorrelation, partial autocorrelation and Ljung-Box test of lags 1
// to the answer (at most min(n - 1, 400)) and shows it. An answer that is not a whole number of
// at least 1, or a cancel, does nothing.
void correlogram_table_command();

// 8003: asks "Ritardi ADF (A = scelta automatica)" (proposed "A"), runs the ADF, KPSS and
// Phillips-Perron tests on the current series, writes "QLradici.txt" and shows it. "A" (either
// case) chooses the ADF lags by the AIC, a whole number k >= 0 fixes them; another answer or a
// cancel does nothing.
void unit_root_command();

} // namespace quilmor
