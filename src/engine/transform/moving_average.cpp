// Moving means by running sums in extended precision, summed afresh every few thousand steps so
// that the rounding of the additions and subtractions cannot pile up along a long series.
#include "transform/moving_average.h"

#include "threads/run_parts.h"
#include "transform/answers.h"
#include "transform/obtain_values.h"

#include <algorithm>
#include <cmath>

namespace quilmor {

namespace {

// How many means follow one another from the same running sum before it is summed afresh.
constexpr std::size_t fresh_sum_interval = 4096;

// Calls emit(i, s) for i = 0 … count - width with s the sum of source[i … i + width - 1] in long
// double: a running sum of the finite values, and the plain sum of the run wherever it holds a
// value that is not finite (whose nan or infinity a running sum could not take out again).
template <typename Emit>
void for_each_window_sum(const double* source, std::size_t count, std::size_t width, Emit emit)
{
    if (width == 0 || count < width)
        return;
    long double sum = 0;
    std::size_t not_finite = 0;
    const auto plain_sum = [&](std::size_t begin) {
        long double s = 0;
        for (std::size_t j = begin; j < begin + width; ++j)
            s += source[j];
        return s;
    };
    const auto restart = [&](std::size_t begin) {
        sum = 0;
        not_finite = 0;
        for (std::size_t j = begin; j < begin + width; ++j) {
            if (std::isfinite(source[j]))
                sum += source[j];
            else
                ++not_finite;
        }
    };
    restart(0);
    for (std::size_t i = 0;; ++i) {
        // Read before emit, which may write over source[i] (the passes run in place).
        const double leaving = source[i];
        emit(i, not_finite > 0 ? plain_sum(i) : sum);
        if (i + width >= count)
            break;
        if ((i + 1) % fresh_sum_interval == 0) {
            restart(i + 1);
            continue;
        }
        const double entering = source[i + width];
        if (std::isfinite(leaving))
            sum -= leaving;
        else
            --not_finite;
        if (std::isfinite(entering))
            sum += entering;
        else
            ++not_finite;
    }
}

} // namespace

void moving_means(const double* source, std::size_t count, std::size_t width, double* target,
                  std::size_t parts)
{
    if (width == 0 || count < width)
        return;
    // A product with the reciprocal in long double rounds to the double nearest the mean but
    // for a case in some thousands, where it is one unit in the last place off.
    const long double reciprocal = 1 / static_cast<long double>(width);
    // Pieces that begin where the running sum is summed afresh give the values of one pass.
    const std::size_t means = count - width + 1;
    const std::size_t blocks = (means + fresh_sum_interval - 1) / fresh_sum_interval;
    parts = source == target ? 1 : std::min(parts, blocks);
    run_pieces(blocks, parts, [&](std::size_t, std::size_t first, std::size_t last) {
        const std::size_t begin = first * fresh_sum_interval;
        const std::size_t end = std::min(means, last * fresh_sum_interval);
        double* out = target + begin;
        for_each_window_sum(source + begin, end - begin + width - 1, width,
                            [&](std::size_t i, long double sum) {
                                out[i] = static_cast<double>(sum * reciprocal);
                            });
    });
}

std::size_t centred_average_count(std::size_t count, std::size_t width)
{
    const std::size_t dropped = 2 * (width / 2);
    return width == 0 || count <= dropped ? 0 : count - dropped;
}

void centred_moving_average(const double* source, std::size_t count, std::size_t width,
                            double* target)
{
    if (centred_average_count(count, width) == 0)
        return;
    if (width % 2 == 1) {
        moving_means(source, count, width, target);
        return;
    }
    // The 2 x w average is the mean of two neighbouring sums of w values.
    const long double divisor = 2.0L * static_cast<long double>(width);
    long double previous = 0;
    for_each_window_sum(source, count, width, [&](std::size_t i, long double sum) {
        if (i > 0)
            target[i - 1] = static_cast<double>((previous + sum) / divisor);
        previous = sum;
    });
}

TransformResult take_moving_average(std::span<const double> values, std::string_view answer)
{
    TransformResult result;
    if (values.empty() || answer.empty())
        return result;
    const long long width = read_integer_answer(answer);
    if (width < 1) {
        result.outcome = TransformOutcome::refused;
        result.refusal = Refusal::width_not_positive;
        return result;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t count = centred_average_count(values.size(), w);
    if (count == 0) {
        result.outcome = TransformOutcome::refused;
        result.refusal = Refusal::series_shorter_than_window;
        return result;
    }
    if (!obtain_values(result, count))
        return result;
    centred_moving_average(values.data(), values.size(), w, result.values.data());
    result.outcome = TransformOutcome::changed;
    return result;
}

} // namespace quilmor
