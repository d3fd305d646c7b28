// Keeping the graph area in step with the Workspace: clearing it, drawing the chart of the view
// mode again, and the common refresh after the current series has changed.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/min_max_pyramid.h"
#include "charts/pair_chart.h"
#include "charts/radial_chart.h"
#include "charts/zoom_range.h"
#include "workspace/workspace.h"

#include <span>
#include <string_view>
#include <vector>

namespace quilmor {

// What a view of the graph area is drawn from: which chart, and the data it shows.
struct ViewData {
    ViewMode mode = ViewMode::none;
    std::span<const double> series_values;   // the current series' values (none: nothing drawn)
    std::span<const double> autocorrelation; // as many entries as values
    // View 9: lags 0 to K of the partial autocorrelation (entry 0 is 1), K + 1 entries.
    std::vector<double> partial_autocorrelation;
    std::span<const double> spectrum; // half as many
    SeriesStatistics statistics;
    int radial_period = 12;
    const PairChartData* pair = nullptr; // views 5 to 7: the two sequences, null: nothing to draw
    bool line_over_histogram = false;    // view 4: the line chart over the bars, as a repaint has
    // View 1 zoomed: the range of the series shown, with the pyramid of its values (null: the
    // whole series).
    const MinMaxPyramid* line_pyramid = nullptr;
    IndexRange line_range;
    // View 1 unzoomed, or view 4's line chart, of a long series: the pyramid of its values,
    // which draw_series_chart draws the line chart from (null: from every value).
    const MinMaxPyramid* series_pyramid = nullptr;
    // View 3 of a long series: the pyramid of the spectrum's n / 2 points, which
    // draw_spectrum_chart draws the chart from (null: from every point).
    const MinMaxPyramid* spectrum_pyramid = nullptr;
    // View 4: the histogram's summary of the series values, which draw_histogram_chart draws
    // the bars from (null: from every value).
    const HistogramSummary* histogram = nullptr;
    // View 8: the trace that the radial chart keeps for the next drawing at the same size (null:
    // one of its own, for this drawing only).
    RadialTrace* radial_trace = nullptr;
    // Views 6 and 7: the trace that the square plot keeps for the next drawing at the same size,
    // the correlogram's made to follow the current series (null: none kept).
    CorrelogramTrace* square_trace = nullptr;
    // View 5: the coefficients of the pair's cross-correlation (null: computed by the drawing).
    const CrossCorrelations* cross_correlations = nullptr;
    // View 10: the smoothed spectrum (null: nothing to draw).
    const SmoothedSpectrumChart* smoothed_spectrum = nullptr;
    // View 11: the forecasts of the last fitted model (null: nothing to draw).
    const ForecastChart* forecast = nullptr;
    // View 12: the series drawn together (null: nothing to draw).
    const OverlayChart* overlay = nullptr;
};

// Draws `view` over what `surface` shows (the caller clears it first) with `settings`: the
// palette rotation advances `rotation_index` where the charts take rotated colours, and the
// histogram fills `class_counts`. Reads nothing else, so the repaint and any export draw a view
// by calling it with what they want.
void draw_view(DrawingSurface& surface, const ChartSettings& settings, int& rotation_index,
               const ViewData& view, ClassCounts& class_counts);

// The view `mode` of the Workspace's current series; the pair charts' data (read from the
// selection list's files, with their warnings, when they have changed) is the one kept for the
// readout and the drawings that follow (pair_chart_data), which the view's `pair` points to.
ViewData workspace_view(ViewMode mode);

// The colour settings, switches and text metrics of the Workspace, as the charts read them.
ChartSettings workspace_chart_settings();

// Notes, before a chart is drawn on the graph area with `settings`, the colours it takes: the
// palette rotation or not, and from which index (shown_colours_rotated, shown_rotation_start).
void note_shown_colours(const ChartSettings& settings);

// Clears the graph area: the background colour, in the grid pattern when the grid flag is on.
// A pair chart's reading that runs is then no longer drawn when it ends.
void clear_graph_area();

// Draws the chart of the view mode again on a cleared graph area, from the Workspace alone and
// in the colour settings (the charts take no rotated colours; the cross-correlation's own palette
// steps still advance the rotation). Nothing without a graph area. A pair chart whose reading
// runs in the background (pair_chart_ready) leaves the area as it is (cleared when its image was
// made afresh for a new size), and is drawn so once the reading is done.
void redraw_graph_area();

// After the current series changed: its analysis (statistics, autocorrelation and spectrum) with
// the progress indicator, view mode 1 and the line chart drawn over what the area shows.
void refresh_series_views();

// The same for a current series whose analysis is done already: view mode 1 and its line chart.
void show_analysed_series();

// The line chart (or the chart `title` selects) of values[0 .. n-1] with the Workspace's
// settings, statistics and palette rotation; `values` is the whole array, which the histogram
// reads for all the series' values.
void draw_workspace_chart(std::span<const double> values, int n, bool two_pass,
                          std::string_view title);

// The charts of the current series that view modes 2, 3, 8 and 10 show, drawn over what the graph
// area shows with the Workspace's settings and palette rotation: the autocorrelation (lags 0 to
// 39 at most), the spectrum (its n / 2 points), the radial chart, the last smoothed spectrum
// while the series is the one it was estimated for. Nothing when there is no current series.
void draw_autocorrelation_view();
void draw_spectrum_view();

// The partial autocorrelations of the current series that view mode 9 shows and `print pacf`
// writes: lags 0 to min(n - 1, 400), entry k for lag k; empty without a series of two values or
// more.
std::vector<double> workspace_partial_autocorrelation();

// View mode 9 drawn as draw_autocorrelation_view draws view 2: phi_kk for k = 1 to
// min(n - 1, 400), with the same +-2/sqrt(n) lines.
void draw_partial_autocorrelation_view();
void draw_radial_view();
void draw_smoothed_spectrum_view();
void draw_forecast_view();

// View 12, the Workspace's series drawn together, over what the graph area shows; nothing when
// there are none.
void draw_overlay_view();

// The Workspace's last smoothed spectrum while the current series has the revision it was
// estimated for; null otherwise (no estimate, or the series changed since).
const SmoothedSpectrumChart* current_smoothed_spectrum();

// The Workspace's last forecasts while the current series has the revision the model was fitted
// to; null otherwise (no model, or the series changed since).
const ForecastChart* current_forecast();

void clear_graph_command();     // 6667: clear, view mode 0
void graph_area_double_click(); // 118: clear, view mode kept

} // namespace quilmor
