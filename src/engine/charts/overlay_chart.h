// Several series on one line chart ("Serie sovrapposte"): aligned by date when every one has a
// calendar, all of one frequency, else by index; one value scale shared, or a left and a right
// one for two series of very different ranges; each in a colour of its own that reads on the
// background, named in a legend.
#pragma once

#include "calendar/calendar.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/palette.h"
#include "charts/zoom_range.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quilmor {

// One series of the chart: its name as the legend shows it, its values and their dates.
struct OverlaySeries {
    std::string name;
    std::vector<double> values;
    std::optional<Calendar> calendar;
};

// The series laid out along one axis of `length` positions: series k's value i at position
// offsets[k] + i, or places[k][i] when places[k] is not empty. Aligned by date, `axis` gives every
// position its date: a regular calendar from the earliest first period of all, or for `dates`
// calendars (and weeks on other weekdays) every date of any series, in order.
struct OverlayChart {
    std::vector<OverlaySeries> series;
    bool by_date = false;
    Calendar axis;
    std::vector<std::int64_t> offsets;
    std::vector<std::vector<std::int64_t>> places;
    std::int64_t length = 0;
    // The second series is drawn on a scale of its own, on the right.
    bool two_scales = false;
    // The bounds of the values that are numbers on each scale (the right one's only with
    // two_scales).
    double left_lo = 0, left_hi = 0, right_lo = 0, right_hi = 0;
    // The positions shown (count 0: all of them); zoomed, each scale spans the values shown.
    IndexRange zoom;

    bool empty() const { return length == 0; }
};

// The positions the chart shows: its zoom within 0 to length - 1, or all of them.
IndexRange overlay_shown_range(const OverlayChart& chart);

// The position of series k's value i.
std::int64_t place_of(const OverlayChart& chart, std::size_t k, std::int64_t i);

// The title of the chart's header.
inline constexpr char overlay_title[] = "Serie sovrapposte";

// Lays out `series` (those with no value are left out). By date when every one has a calendar,
// all of one frequency; otherwise by index, every series from position 0. Two scales
// when there are exactly two series and the range of both together is more than ten times the
// smaller range of the two.
OverlayChart make_overlay_chart(std::vector<OverlaySeries> series);

// The contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) of their relative luminances,
// the lighter's over the darker's (sRGB, ITU-R BT.709 weights), from 1 to 21.
double contrast_ratio(Colour a, Colour b);

// `count` colours for the lines on `background`: the colours of a fixed list, in its order, that
// have a contrast ratio of at least 3 with it, repeated when there are more series than those.
std::vector<Colour> overlay_colours(Colour background, int count);

// The chart drawn over the graph area (the header strip cleared first): the header with the
// title, the lines in their colours (values that are not numbers leave gaps), the legend at the
// top right of the plot, and with settings.scales the value scales and the index axis at the
// bottom (dates when aligned by date, else indices). Of the shown range (first, count), position
// p lies at x = left + trunc((p - first) / count * (W - left - right - 10) + 5), as the line
// chart places index i.
void draw_overlay_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                        const OverlayChart& chart);

// Where x lies along the plot of the chart as drawn at this size: 0 at the first position
// shown, 1 at one past the last (for the zoom's anchors).
double overlay_plot_fraction(const DrawingSurface& graph_area, const ChartSettings& settings,
                             const OverlayChart& chart, int x);
// The width of that plot in pixels.
int overlay_plot_width(const DrawingSurface& graph_area, const ChartSettings& settings,
                       const OverlayChart& chart);

// The position under x on the chart as drawn at this size, the nearest one shown, or nothing
// outside the plot's width.
std::optional<std::int64_t> overlay_position_at(const DrawingSurface& graph_area,
                                                const ChartSettings& settings,
                                                const OverlayChart& chart, int x);

// The readout of a position: its date (or "Indice p") and each series' name and value there,
// "-" where it has none: "mar 1955: VENDITE 317, PREZZI -".
std::string overlay_readout(const OverlayChart& chart, std::int64_t position);

} // namespace quilmor
