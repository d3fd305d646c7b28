// Zoom and pan arithmetic of the line chart's index range.
#include "charts/zoom_range.h"

#include <algorithm>
#include <cmath>

namespace quilmor {

namespace {

// Both comparisons are written negated so that a NaN fails them and becomes 0.
double clamp_fraction(double at)
{
    if (!(at >= 0))
        return 0;
    return std::min(at, 1.0);
}

// A count or index from a double: rounded, held within [lo, hi].
std::int64_t to_index(double v, std::int64_t lo, std::int64_t hi)
{
    // NaN and anything below lo stop here and large values at the next test, so llround never gets
    // a number outside the integer range.
    if (!(v >= static_cast<double>(lo)))
        return lo;
    if (v >= static_cast<double>(hi))
        return hi;
    // Above 2^53 hi may round up as a double, so the rounded value is clamped once more.
    return std::clamp(static_cast<std::int64_t>(std::llround(v)), lo, hi);
}

} // namespace

IndexRange whole_range(std::int64_t total)
{
    return {0, std::max<std::int64_t>(total, 0)};
}

bool is_whole(const IndexRange& range, std::int64_t total)
{
    return range.first == 0 && range.count >= total;
}

IndexRange clamp_range(IndexRange range, std::int64_t total)
{
    if (total < min_zoom_count)
        return whole_range(total);
    // The count is settled first because the upper limit of first depends on it; the early return
    // above keeps the clamp's lower bound from exceeding its upper one.
    range.count = std::clamp(range.count, min_zoom_count, total);
    range.first = std::clamp<std::int64_t>(range.first, 0, total - range.count);
    return range;
}

IndexRange zoom_range(const IndexRange& range, std::int64_t total, double anchor, double factor)
{
    const IndexRange from = clamp_range(range, total);
    if (!(factor > 0) || !std::isfinite(factor) || total < min_zoom_count)
        return from;
    anchor = clamp_fraction(anchor);
    const std::int64_t count =
        to_index(static_cast<double>(from.count) * factor, min_zoom_count, total);
    // The position under the mouse, in indices, stays at the same fraction of the plot.
    const double under = static_cast<double>(from.first) + anchor * static_cast<double>(from.count);
    // With range {100, 200}, anchor 0.25 and factor 0.5, index 150 is under the mouse, count
    // becomes 100 and first 125, so 150 is still a quarter of the way in.
    const double first = under - anchor * static_cast<double>(count);
    return clamp_range({to_index(first, 0, total - count), count}, total);
}

double wheel_zoom_factor(double steps)
{
    return std::pow(0.8, steps);
}

IndexRange pan_range(const IndexRange& range, std::int64_t total, double delta_x, double plot_width)
{
    const IndexRange from = clamp_range(range, total);
    if (!(plot_width > 0) || !std::isfinite(delta_x))
        return from;
    // A drag to the right moves to earlier indices: 50 pixels of 500 over 200 values shift by -20.
    const double shift = -delta_x / plot_width * static_cast<double>(from.count);
    const double first = static_cast<double>(from.first) + shift;
    return clamp_range({to_index(first, 0, total - from.count), from.count}, total);
}

IndexRange rubber_band_range(const IndexRange& range, std::int64_t total, double from_at,
                             double to_at)
{
    const IndexRange from = clamp_range(range, total);
    if (total < min_zoom_count)
        return from;
    double a = clamp_fraction(from_at);
    double b = clamp_fraction(to_at);
    if (a > b)
        std::swap(a, b);
    const double count = static_cast<double>(from.count);
    // Rounding inwards keeps only indices inside the band: 0.25 to 0.62 of {0, 10} gives 3 to 6.
    // The 1e-9 stops floating-point error from dropping an index exactly on an edge.
    const std::int64_t first =
        to_index(std::ceil(static_cast<double>(from.first) + a * count - 1e-9), 0, total - 1);
    // At fraction 1 the product is one past the range, hence the cap at its last index.
    const std::int64_t last =
        to_index(std::floor(static_cast<double>(from.first) + b * count + 1e-9), 0,
                 from.first + from.count - 1);
    IndexRange band{first, std::max<std::int64_t>(last - first + 1, min_zoom_count)};
    // A band too narrow for two values keeps two around its place.
    return clamp_range(band, total);
}

std::int64_t index_at(const IndexRange& range, double at)
{
    if (range.count <= 0)
        return range.first;
    const double i = clamp_fraction(at) * static_cast<double>(range.count);
    // Rounds to the nearest index; fraction 1 gives count, which is cut to the last one.
    return range.first + to_index(i, 0, range.count - 1);
}

} // namespace quilmor
