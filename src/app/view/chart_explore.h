// Reading and exploring the charts of the graph area: the value under the mouse, the click that
// moves the cursor, and the zoom and pan of the line chart. The zoom state is the Workspace's
// series' line zoom; everything is drawn into the graph area's image as the charts are.
#pragma once

#include "analysis/statistics.h"
#include "charts/cursor_overlay.h"
#include "charts/histogram_chart.h"
#include "charts/min_max_pyramid.h"
#include "charts/pair_chart.h"
#include "charts/plot_viewport.h"
#include "charts/zoom_range.h"

#include <optional>
#include <string>

namespace quilmor {

// Whether the line chart shows a zoomed range, not the whole series.
bool line_chart_zoomed();

// The range of the series the line chart shows (the whole series when not zoomed), and the
// pyramid of the series' values it is drawn from.
IndexRange line_chart_range();
const MinMaxPyramid& line_chart_pyramid();

// The pair chart data last drawn, kept for the values under the mouse and for the drawings
// that follow while it holds: taken over (not copied, a sequence may hold 10^7 values), and
// answered for the chart to be drawn from. What was kept for the data before is given up.
const PairChartData& remember_pair_chart(PairChartData&& data, bool lagged, bool cross);

// The data remember_pair_chart keeps, now drawn again as the chart (`lagged`, `cross`), whose
// values the readout then tells.
const PairChartData& redraw_remembered_pair_chart(bool lagged, bool cross);

// What the drawings of the kept data keep from it: the XY chart's trace at one size, and the
// cross-correlation's coefficients (cross_correlations at 40 lags, or n when fewer), computed at
// their first need.
CorrelogramTrace& remembered_pair_trace();
const CrossCorrelations& remembered_cross_correlations();

// The cross-correlation's coefficients of the kept data, computed elsewhere as
// remembered_cross_correlations computes them: kept in their place.
void remember_cross_correlations(CrossCorrelations&& coefficients);

// The square plot's readout of the kept data (its location and index of the points) started on
// a thread of its own when the data is long and the window reads in the background, so that it
// is ready by the first movements of the mouse without holding back the chart's drawing; a
// movement before it is ready shows nothing. Otherwise the first movement makes it: on its
// thread too for long data in the window (the data kept from the cross-correlation's reading),
// else at once.
void start_square_readout();

// The data remember_pair_chart keeps, given back (taken over, not copied), nothing kept after it.
PairChartData forget_pair_chart();

// The text of the value under the point (x, y) of the graph area for the chart shown: "Indice
// i: valore v" on the line chart (the nearest value, numbered from 1 as the cursor numbers it), the
// lag, frequency, class or nearest point on the others; nothing where the chart has nothing (no
// series, the radial chart) and nothing while the area shows no chart (cleared, the statistics
// listing, the about panel) or while the XY chart's or correlogram's readout is being made
// (start_square_readout).
std::optional<std::string> chart_readout(int x, int y);

// The mouse over the graph area at (x, y): the readout shown where the cursor's status line
// stands (rows 0 to 15 cleared, the text at (2, 2) in the text colour).
void graph_area_mouse_move(int x, int y);

// A click at (x, y): on the line chart the cursor moves to the nearest value and shows its
// status line and marker.
void graph_area_click(int x, int y);

// The wheel at (x, y), `steps` notches away from the user: the line chart zooms around x.
void graph_area_wheel(int x, int y, double steps);

// A drag of the line chart by dx pixels: pans a zoomed range.
void graph_area_drag(int dx);

// A rubber band from x1 to x2: the line chart shows the indices between them.
void graph_area_rubber_band(int x1, int x2);

// Esc or a double-click: a zoomed line chart returns to the whole series and is drawn again;
// answers false (nothing done) when the line chart was not zoomed.
bool graph_area_unzoom();

// Where the cursor commands draw: the graph area, or its plot viewport when the scales are on;
// the series the cursor walks there (the zoomed range, when zoomed) and the index of its first
// value in the whole series.
struct CursorPlace {
    PlotInsets insets;
    CursorSeries series;
    int first = 0;
};
CursorPlace cursor_place();

// The status line of a zoomed range counts in the whole series: drawn again over the one the
// cursor drew with its index in the range. Nothing when the whole series is shown.
void show_whole_series_status(const CursorPlace& place, const ChartSettings& settings);

// The pixels under the cursor marker's first place after a load, on the plot the chart uses.
void save_first_marker_pixels();

} // namespace quilmor
