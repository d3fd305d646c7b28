// The scales of the charts ("&Assi"): value and index axes with round tick values and their
// labels, inside the graph area, the plot moved into a smaller rectangle to make room. Each chart
// is drawn as it always is, on a plot viewport, and its scales are placed by the chart's own rule
// for turning a value into a pixel, so every tick lies where that value is drawn.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/pair_chart.h"
#include "charts/plot_viewport.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

// One tick of a scale: its pixel (x on an index axis, y on a value axis) and its label.
struct TickMark {
    int position = 0;
    double value = 0;
    std::string label;
};

// What the scales read besides the chart's own arguments.
struct ScaleContext {
    double index_origin = 0; // the index of the first value drawn (a zoomed range)
    double angular_step = 0; // the angular frequency of spectrum index 1; 0: 2 pi / N
};

// The room the scales take for these value labels: the widest label and a tick on the left,
// one text line at the bottom.
PlotInsets scale_insets(const ChartSettings& settings, const std::vector<TickMark>& value_ticks);

// The width of a label in pixels, as many of the widest characters of a number as it has (the
// average character width when that is not known).
int label_width(const ChartSettings& settings, std::string_view label);

// The ticks of a value scale from lo (at pixel y0) to hi (at y0 - h), placed as the line chart
// places values: y = trunc(y0 - (v - lo) h / (hi - lo)); equal ends give one tick on the middle
// line y0 - h / 2. At most one tick per two text lines.
std::vector<TickMark> value_scale_ticks(const ChartSettings& settings, double lo, double hi, int y0,
                                        int h);

// The class bounds of the histogram as ticks: lo + k d for k = 0 to 13 at the bars' edges
// y0 - (k b + 5), every second one left out when the bars are lower than a text line.
std::vector<TickMark> class_bound_ticks(const ChartSettings& settings, double lo, double hi, int y0,
                                        int h);

// The label of a class bound: enough digits to tell two neighbouring bounds apart.
std::string class_bound_label(double bound, double class_width, double largest);

// The line chart's whole chart (as draw_chart draws it) with its scales: the values on the
// left, the index (lag, frequency, count of values for the histogram) at the bottom.
void draw_chart_with_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                            int& rotation_index, std::span<const double> values, int n,
                            bool two_pass, std::string_view title,
                            const SeriesStatistics& statistics, int series_count,
                            ClassCounts& class_counts, const ScaleContext& context);

// The insets draw_chart_with_scales uses for these arguments, so that a later drawing over the
// same chart (the repainted histogram's line chart, the cursor) lands on the same plot.
PlotInsets chart_scale_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                              std::span<const double> values, int n, std::string_view title,
                              int series_count);

// The scales of a line chart of `count` values from index `first` (at i / count of the plot's
// width) whose values lie from lo to hi (at the bottom and top of the plot), and the insets they
// take; the plot was drawn on a PlotViewport with these insets.
PlotInsets series_scale_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                               double lo, double hi);
void draw_series_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                        PlotInsets insets, double lo, double hi, double first, double count);

// The ticks of a series' index axis for `count` values from index `first`, index i at
// x = left + trunc((i - first) / count * plot_width + 5): round dates with settings.calendar,
// else round indices, as many as their labels leave room for.
std::vector<TickMark> series_axis_ticks(const ChartSettings& settings, int left, int plot_width,
                                        double first, double count);

// The rows above the plot that the header takes: they stay where they are on a viewport.
int chart_header_rows(const ChartSettings& settings);

// The pair charts (draw_pair_chart) with their scales: X at the bottom and Y on the left of the
// square plot; the lag from -40 to 40 at the bottom and the coefficient on the left of the
// cross-correlation. `trace` and `correlations` as draw_pair_chart takes them.
void draw_pair_chart_with_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                                 int& rotation_index, const PairChartData& data, bool lagged,
                                 bool cross, CorrelogramTrace* trace = nullptr,
                                 const CrossCorrelations* correlations = nullptr);

// The insets draw_pair_chart_with_scales uses for this data.
PlotInsets pair_chart_scale_insets(const ChartSettings& settings, const PairChartData& data,
                                   bool cross, int height);

// The bounds of values[0 .. m - 1] that are numbers, as the line chart scales them; lo = hi = 0
// when none is.
void plotted_bounds(std::span<const double> values, int m, double& lo, double& hi);

// The parts the scales are drawn from, for a chart that places its own ticks: the value axis on
// the left (a line at x = axis_x from top to bottom, each tick with its label right-aligned
// before it), the index axis at the bottom (a line at y = axis_y from left to right, each tick
// with its label centred under it), and ticks of a quantity from q_lo to q_hi at the pixels x_of
// gives, as many as their labels leave room for along `length` pixels.
void draw_value_axis(DrawingSurface& area, const ChartSettings& settings, int axis_x, int top,
                     int bottom, const std::vector<TickMark>& ticks);
void draw_index_axis(DrawingSurface& area, const ChartSettings& settings, int axis_y, int left,
                     int right, const std::vector<TickMark>& ticks);
std::vector<TickMark> quantity_ticks(const ChartSettings& settings, double q_lo, double q_hi,
                                     int length, const std::function<int(double)>& x_of);

} // namespace quilmor
