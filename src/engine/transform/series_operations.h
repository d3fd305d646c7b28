// Operations between two series files of the selection list: element-wise sum, product,
// difference and quotient, and the append of the second after the first.
#pragma once

#include "transform/transform_result.h"

#include <span>
#include <string>

namespace quilmor {

class SeriesFileWarnings;

// Numbered as the command dispatch numbers them.
enum class SeriesOperation { sum = 1, product = 2, difference = 3, quotient = 4, append = 5 };

// The operation on a (the selected entry) and b (the first entry of the selection list).
// sum, product, difference and quotient give m = min(|a|, |b|) values a_i + b_i, a_i * b_i,
// a_i - b_i, a_i / b_i from the first m values of each; the quotient is refused when one of
// b_0 … b_(m-1) counts as zero (|b_i| not greater than 2^-52; values beyond m are never tested).
// append gives all of a followed by all of b. An empty operand leaves everything unchanged; a
// combined length beyond the 32-bit series count is reported as out of memory. Needs no current
// series. Sets the difference order to 0.
TransformResult combine_series(std::span<const double> a, std::span<const double> b,
                               SeriesOperation operation);

// combine_series on the series files named `selected` and `first`, each read once with
// load_series_file (its warnings go to `warnings`, which may be null). For append, a file
// `selected` with no values stops the command before `first` is read, so only its warning
// shows. A file that cannot be read gives no values, so the result leaves everything unchanged.
// When the values cannot be held in memory the outcome is out_of_memory.
TransformResult combine_series_files(const std::string& selected, const std::string& first,
                                     SeriesOperation operation, SeriesFileWarnings* warnings);

} // namespace quilmor
