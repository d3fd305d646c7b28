// Centred moving averages of a series, and the moving-average command's kernel.
#pragma once

#include "transform/transform_result.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace quilmor {

// The mean of every run of `width` consecutive values: target[i] = (source[i] + … +
// source[i + width - 1]) / width for i = 0 … count - width (count - width + 1 values; none when
// count < width). The sums are kept in extended precision, so each mean is within a few units
// in the last place of the exact one; a run holding a value that is not finite gives what the
// plain sum gives (nan, or an infinity). `target` may be `source` itself; otherwise the means
// are shared among up to `parts` threads, giving the same values.
void moving_means(const double* source, std::size_t count, std::size_t width, double* target,
                  std::size_t parts = 1);

// The number of values the centred moving average of `width` leaves of `count`: count -
// 2 * floor(width / 2), 0 when that is not positive or width < 1.
std::size_t centred_average_count(std::size_t count, std::size_t width);

// The centred moving average of width w >= 1, which drops the floor(w / 2) values at each end
// that have no full window: for an odd w, target[i] is the mean of source[i … i + w - 1]; for an
// even w the centred 2 x w average, (source[i] / 2 + source[i + 1] + … + source[i + w - 1] +
// source[i + w] / 2) / w. Writes centred_average_count(count, w) values; `target` may be
// `source` itself.
void centred_moving_average(const double* source, std::size_t count, std::size_t width,
                            double* target);

// The moving-average command: the centred moving average of the width answered (an integer,
// read as the transformation prompts read one). An empty answer (cancelled) leaves the series
// unchanged; a width below 1 is refused, and so is a series with no more than
// 2 * floor(w / 2) values (no full window).
TransformResult take_moving_average(std::span<const double> values, std::string_view answer);

} // namespace quilmor
