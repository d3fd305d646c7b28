// The index range that a zoomed line chart shows, and how the wheel, a drag, a rubber band and
// a reset change it. Plain arithmetic on the range; the window turns events into these calls.
#pragma once

#include <cstdint>

namespace quilmor {

// Indices first .. first + count - 1 of a series of `total` values. A valid range of a series
// with at least two values has 2 <= count <= total and 0 <= first <= total - count.
struct IndexRange {
    std::int64_t first = 0;
    std::int64_t count = 0;

    friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// The fewest values a zoomed chart shows: a line needs two.
inline constexpr std::int64_t min_zoom_count = 2;

// The whole series.
IndexRange whole_range(std::int64_t total);

// Whether the range shows the whole series.
bool is_whole(const IndexRange& range, std::int64_t total);

// The range brought within a series of `total` values: count within min_zoom_count and total,
// first within 0 and total - count. A series of fewer than two values has only its whole range.
IndexRange clamp_range(IndexRange range, std::int64_t total);

// The wheel: the range scaled by `factor` (below 1 zooms in, above 1 out) around the point at
// `anchor` (0 = left end of the plot, 1 = right end, clamped), so that the index under the
// mouse stays under it. A factor that is not a positive number changes nothing.
IndexRange zoom_range(const IndexRange& range, std::int64_t total, double anchor, double factor);

// The factor of `steps` wheel notches (positive: away from the user, zooming in): each notch
// shows 0.8 times as many values, each notch back 1.25 times as many.
double wheel_zoom_factor(double steps);

// A drag: the range moved by `delta_x` pixels of a plot `plot_width` pixels wide, the values
// following the mouse (a drag to the right shows earlier indices); held at the series' ends.
IndexRange pan_range(const IndexRange& range, std::int64_t total, double delta_x,
                     double plot_width);

// A rubber band between two points of the plot (fractions as for zoom_range, either order):
// the indices whose positions lie between them, at least min_zoom_count.
IndexRange rubber_band_range(const IndexRange& range, std::int64_t total, double from, double to);

// The index of the range drawn nearest to position `at` (fraction of the plot as above), as the
// line chart places index i of the range at i / count of the plot's width.
std::int64_t index_at(const IndexRange& range, double at);

} // namespace quilmor
