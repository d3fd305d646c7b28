// The line chart: a series, its autocorrelation or its spectrum scaled across the graph area
// under a header line, as a polyline or as stems with a polyline over them.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/histogram_chart.h"

#include <span>
#include <string>
#include <string_view>

namespace quilmor {

// The titles that select a kind of chart; any other title is drawn as it stands.
inline constexpr std::string_view statistics_title = "stat";
inline constexpr std::string_view autocorrelation_title = "Funzione di Autocorrelazione";
inline constexpr std::string_view partial_autocorrelation_title =
    "Funzione di Autocorrelazione Parziale";
inline constexpr std::string_view spectrum_title = "Spettrogramma [0->Pigreco]";
inline constexpr std::string_view histogram_title = "Istogramma";

// The statistics header: "min %8.5e max %8.5e med %8.5e sqm %8.5e" with the minimum, maximum,
// mean and standard deviation, in the C locale.
std::string statistics_header(const SeriesStatistics& statistics);

// The whole chart of values[0 .. n-1] on the graph area (n is cut to the values given): clears
// the header strip (rows 0 to 14), draws the header at (1, 2), then one pass (a polyline in
// colour A) or, with `two_pass`, stems in colour A with a polyline in colour B over them.
// A and B are the line and text colours, or two successive palette colours when
// `settings.rotate_colours` is set (the header then takes A). The title "stat" draws the
// statistics header; "Funzione di Autocorrelazione" draws in correlation mode, and so does
// "Funzione di Autocorrelazione Parziale" but with its last entry drawn too; "Istogramma"
// draws the histogram of all `series_count` values in colour B instead of the line chart and
// fills `class_counts`. n <= 0 draws nothing. With `settings.scales` the chart is drawn with its
// scales (draw_chart_with_scales).
void draw_chart(DrawingSurface& graph_area, const ChartSettings& settings, int& rotation_index,
                std::span<const double> values, int n, bool two_pass, std::string_view title,
                const SeriesStatistics& statistics, int series_count, ClassCounts& class_counts);

// One pass of the plot of values[0 .. n-1] (n cut to the values given). The values are scaled
// between their minimum (at y = H - 5) and maximum (at y = line height + 5), or between -1 and
// +1 in correlation mode, where entry 0 and the last entry are left out and the reference lines
// are drawn (+1, -1, the significance lines at +-2 / sqrt(series_count), the lag quarters).
// Index i of m plotted entries lies at x = trunc(i / m * (W - 10) + 5). With `keep_last` the
// correlation mode draws the last entry too: entries 1 .. n - 1, m = n. When zero lies strictly
// between minimum and maximum a purple zero line is drawn and the stems start from it, else from
// the bottom. `stems` off: a one-pixel polyline in `line_colour`. `stems` on: a baseline and one
// vertical stem per point in `stem_colour`, `stem_width` pixels wide.
// Equal values (no vertical scale) are drawn on the middle line of the plot, y = trunc(H - 5 -
// h / 2) with h the plot height; nothing is divided by their zero range. A value that is not a
// number is left out: no stem, a break in the polyline, no part in the minimum and maximum.
void plot_series(DrawingSurface& graph_area, const ChartSettings& settings,
                 std::span<const double> values, int n, Colour line_colour, Colour stem_colour,
                 bool stems, int stem_width, bool correlation_mode, int series_count,
                 bool keep_last = false);

// The histogram chart as draw_chart draws it with the title "Istogramma" (of all the series'
// values), from their summary: the header strip, the colours, the title and the bars, without a
// pass over the values. Without scales only; with them it draws nothing.
void draw_histogram_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                          int& rotation_index, const HistogramSummary& summary,
                          ClassCounts& class_counts);

} // namespace quilmor
