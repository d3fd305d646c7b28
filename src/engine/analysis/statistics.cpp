// Summary statistics of a series: extremes and the exact mean in one pass, the squared deviations
// in extended precision.
#include "analysis/statistics.h"

#include "analysis/exact_sum.h"
#include "analysis/parallel_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace quilmor {

namespace {

// The extremes and the exact sum of values[begin .. end-1], starting from the extremes given.
void locate_piece(const double* values, std::size_t begin, std::size_t end, double& minimum,
                  double& maximum, ExactSum& sum)
{
    for (std::size_t i = begin; i < end; ++i) {
        const double v = values[i];
        if (maximum < v)
            maximum = v;
        if (minimum > v)
            minimum = v;
        sum.add(v);
    }
}

} // namespace

SeriesLocation locate_series(const double* values, int count)
{
    SeriesLocation s;
    s.minimum = values[0];
    s.maximum = values[0];
    const auto n = static_cast<std::size_t>(count);
    const unsigned parts = thread_count_for(n);
    ExactSum sum;
    if (parts <= 1) {
        locate_piece(values, 0, n, s.minimum, s.maximum, sum);
    } else {
        // Each piece starts from the infinities, so that a non-number leading a piece is passed
        // over as it is in one pass; merged in order by the same strict comparisons, the
        // extremes are those of one pass (the first of equal values kept), and the exact sum
        // does not depend on the order.
        struct Piece {
            double minimum = std::numeric_limits<double>::infinity();
            double maximum = -std::numeric_limits<double>::infinity();
            ExactSum sum;
        };
        std::vector<Piece> pieces(parts);
        run_pieces(n, parts, [&](std::size_t k, std::size_t begin, std::size_t end) {
            Piece& p = pieces[k];
            locate_piece(values, begin, end, p.minimum, p.maximum, p.sum);
        });
        for (const Piece& p : pieces) {
            if (s.maximum < p.maximum)
                s.maximum = p.maximum;
            if (s.minimum > p.minimum)
                s.minimum = p.minimum;
            sum.add(p.sum);
        }
    }
    s.mean = sum.mean(count);
    return s;
}

SeriesStatistics compute_statistics(const double* values, int count)
{
    SeriesStatistics s;
    if (count < 1)
        return s;
    const SeriesLocation located = locate_series(values, count);
    s.minimum = located.minimum;
    s.maximum = located.maximum;
    const double mean = located.mean;
    // Deviations from the mean; their own sum, which rounding leaves slightly off 0, corrects
    // the squares (the corrected two-pass formula). Both are added in order over the pieces of
    // deviation_pieces(count), then the pieces' sums in order: the same bits whatever the number
    // of threads the pieces are shared among.
    const auto n = static_cast<std::size_t>(count);
    const std::size_t pieces = deviation_pieces(n);
    const std::size_t length = (n + pieces - 1) / pieces;
    std::array<long double, most_deviation_pieces> piece_squares{};
    std::array<long double, most_deviation_pieces> piece_drift{};
    run_pieces(pieces, std::min<std::size_t>(pieces, thread_count_for(n)),
               [&](std::size_t, std::size_t first, std::size_t last) {
                   for (std::size_t k = first; k < last; ++k) {
                       long double squares = 0;
                       long double drift = 0;
                       const std::size_t end = std::min(n, (k + 1) * length);
                       for (std::size_t i = k * length; i < end; ++i) {
                           const long double d = static_cast<long double>(values[i]) - mean;
                           squares += d * d;
                           drift += d;
                       }
                       piece_squares[k] = squares;
                       piece_drift[k] = drift;
                   }
               });
    long double squares = 0;
    long double drift = 0;
    for (std::size_t k = 0; k < pieces; ++k) {
        squares += piece_squares[k];
        drift += piece_drift[k];
    }
    squares -= drift * drift / count;
    s.mean = mean;
    s.sum_sq_dev = static_cast<double>(squares);
    // One value has no sample variance: say so with a non-number rather than dividing 0 by 0.
    s.variance = count > 1 ? static_cast<double>(squares / (count - 1))
                           : std::numeric_limits<double>::quiet_NaN();
    s.std_dev = count > 1 ? static_cast<double>(std::sqrt(squares / (count - 1)))
                          : std::numeric_limits<double>::quiet_NaN();
    s.range = s.maximum - s.minimum;
    return s;
}

} // namespace quilmor
