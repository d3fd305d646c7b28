// Seasonal decomposition of a series into trend, seasonal component and remainder, classical or
// by STL: the prompts' answers, the computation, the three series files and the printout keys.
#pragma once

#include "analysis/result_report.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

inline constexpr char decomposition_period_caption[] = "Periodo";
inline constexpr char decomposition_method_caption[] = "Metodo (C = classica, S = STL)";
inline constexpr char decomposition_method_proposed[] = "S";
inline constexpr char seasonal_window_caption[] = "Finestra stagionale (P = periodica)";
inline constexpr char seasonal_window_proposed[] = "P";

enum class DecompositionMethod { classical, stl };

// Why the answers cannot be taken.
enum class DecompositionRefusal {
    none,
    period_not_valid,          // a period below 2
    series_too_short,          // fewer than two whole periods of values
    method_not_known,          // neither C nor S
    seasonal_window_not_valid, // neither P nor an odd whole number >= 7
};

// The warning text of a refusal (UTF-8); empty for none.
const char* decomposition_refusal_message(DecompositionRefusal refusal);

// The period answered (an integer, read as the transformation prompts read one) for a series of
// n values: at least 2, and n must hold at least two periods.
DecompositionRefusal read_period_answer(std::string_view answer, std::size_t n,
                                        std::size_t& period);
// The method answered: its first letter other than a blank, C or S in either case.
DecompositionRefusal read_method_answer(std::string_view answer, DecompositionMethod& method);
// The seasonal window answered: P (either case) for a periodic seasonal component (none), else
// an odd whole number >= 7.
DecompositionRefusal read_seasonal_window_answer(std::string_view answer,
                                                 std::optional<std::size_t>& window);

// The classical additive decomposition of y[0 … n-1] with period p (n >= 2 p): the trend is the
// centred moving average of width p (its floor(p / 2) values at each end are nan); the seasonal
// figure at position j is the mean of the detrended values y_t - trend_t at the times t = j mod p
// where that is a number, less the mean of the p figures, and the seasonal component repeats it;
// the remainder is y - trend - seasonal (nan at the ends).
void classical_decomposition(const double* y, std::size_t n, std::size_t period, double* trend,
                             double* seasonal, double* remainder);

struct Decomposition {
    std::size_t period = 0;
    DecompositionMethod method = DecompositionMethod::classical;
    std::vector<double> trend;
    std::vector<double> seasonal;
    std::vector<double> remainder;
};

// The decomposition of `values` by `method` with the period given and, for STL, the seasonal
// window (none: periodic) and the other parameters of stl_parameters. The answers are those the
// readers above accepted. Throws std::bad_alloc when the components cannot be held.
Decomposition decompose_series(std::span<const double> values, std::size_t period,
                               DecompositionMethod method,
                               std::optional<std::size_t> seasonal_window);

// The names of the three files of the decomposition of the series in the file `series_name`:
// its name without the extension (from its last '.'), followed by "_TREND.DAT", "_STAG.DAT"
// and "_RES.DAT"; "SERIE" stands for the name when there is none.
std::array<std::string, 3> decomposition_file_names(const std::string& series_name);

// The decomposition as `print decomposition` writes it: period, method ("classical" or "STL"),
// then trend[i], seasonal[i] and remainder[i] for each i. It writes no report.
ResultDescription describe_decomposition(const Decomposition& decomposition);

} // namespace quilmor
