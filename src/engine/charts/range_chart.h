// The line chart of a zoomed index range of the series: the values of the range scaled between
// their own minimum and maximum across the plot, each pixel column drawn from the bounds of the
// values that fall on it, so a frame costs the same for any length of range.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/min_max_pyramid.h"
#include "charts/zoom_range.h"

#include <span>
#include <string>

namespace quilmor {

// The header of a zoomed chart: "Indici %lld-%lld di %lld" with the first and last index shown
// (0-based, as the scale and the readout count) and the series count.
std::string range_header(const IndexRange& range, std::int64_t total);

// The vertical bounds of the range: its values that are numbers. `empty` when it has none.
ValueBounds range_bounds(std::span<const double> values, const MinMaxPyramid& pyramid,
                         const IndexRange& range);

// The zoomed chart of values[range.first .. range.first + range.count - 1], as draw_chart draws
// the series chart of those values: clears the header strip (rows 0 to 14), the header
// (range_header) at (1, 2), the zero line where zero lies strictly inside the bounds, and the
// polyline in colour A (the line colour or, with rotate_colours, the palette rotation's next
// colour; the header then takes it, else the text colour). Index i of the range lies at
// x = trunc(i / count * (W - 10) + 5); the values of one pixel column are drawn as the vertical
// line from their smallest to their largest, joined to the neighbouring columns through the
// column's first and last value, which paints what the full polyline paints there. Values that
// are not numbers are left out. `pyramid` is that of `values`.
void draw_range_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                      int& rotation_index, std::span<const double> values,
                      const MinMaxPyramid& pyramid, const IndexRange& range);

// The same with its scales ("&Assi"): the range's values on the left, its indices at the bottom.
void draw_range_chart_with_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                                  int& rotation_index, std::span<const double> values,
                                  const MinMaxPyramid& pyramid, const IndexRange& range);

// From how many values the whole series' line chart is drawn from its pyramid.
inline constexpr std::size_t series_columns_from = std::size_t{1} << 16;

// Whether draw_series_chart draws `values` from `pyramid` (that of `values`): a series of at
// least series_columns_from values, every one a finite number, without scales. There the
// columns paint what the full polyline paints.
bool draws_series_from_columns(const ChartSettings& settings, std::span<const double> values,
                               const MinMaxPyramid& pyramid);

// The line chart of the whole series, all of `values`, as draw_chart draws it (title "stat",
// one pass): where draws_series_from_columns holds, its plot is drawn column by column from
// `pyramid`, so a repaint reads a few entries per column instead of every value; elsewhere it
// is draw_chart itself.
void draw_series_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                       int& rotation_index, std::span<const double> values,
                       const MinMaxPyramid& pyramid, const SeriesStatistics& statistics,
                       ClassCounts& class_counts);

// The spectrum chart of all of `values` (its n / 2 points), as draw_chart draws it with the
// spectrum's title and two passes: where draws_series_from_columns holds, the stems of each
// pixel column are drawn from the column's bounds in `pyramid` (that of `values`) and the
// polyline as draw_series_chart draws it, which paint what a stem per value and the full polyline
// paint; elsewhere it is draw_chart itself. `series_count` is the series' count.
void draw_spectrum_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                         int& rotation_index, std::span<const double> values,
                         const MinMaxPyramid& pyramid, const SeriesStatistics& statistics,
                         int series_count, ClassCounts& class_counts);

} // namespace quilmor
