// The charts of two sequences X and Y of equal length: the XY chart and the correlogram (a
// square plot of Y against X) and the cross-correlation bars at lags 0 to 39 both ways.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/nearest_point.h"
#include "charts/primitives.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

// What a pair chart draws: X and Y (the shorter one sets the length n) and their label texts.
// For the XY chart and the cross-correlation the caller reads them from the selection list's
// files: X the first n values of item 0's file, Y those of the current item's file, n the
// smaller of the two counts, the labels the two items' texts (shown whole, however long).
struct PairChartData {
    std::vector<double> x;
    std::vector<double> y;
    std::string x_label;
    std::string y_label;
};

// The correlogram's data from a series: X[i] = values[i], Y[i] = values[i + 1] for i < N - 1,
// labels "<name>[t-1]" and "<name>[t]". Answers false (nothing to draw) when N <= 2. The storage
// `data` holds is used again when it fits.
bool make_correlogram_data(std::span<const double> values, int series_count, std::string_view name,
                           PairChartData& data);

// The cross-correlation coefficients at lags i = 0 to lags - 1 (lags cut to n), both ways from
// one pass over the values and one computation of the statistics of each: left[i] is the sum
// over j from n - 1 down to i of (x[j] - mean x) (y[j - i] - mean y), divided by sqrt(SSX SSY),
// SS being the sums of squared deviations from the means, so that it pairs x at time t with y at
// time t - i; right[i] is the same with x and y swapped. Both are empty when SSX SSY is not
// positive (a constant sequence has no correlation) or n < 2.
struct CrossCorrelations {
    std::vector<double> left;  // x at time t with y at time t - i
    std::vector<double> right; // y at time t with x at time t - i
};
CrossCorrelations cross_correlations(std::span<const double> x, std::span<const double> y,
                                     int lags);

// The cross-correlation chart's coefficients of a pair's data: those of its first n values, n the
// shorter sequence's count, at the chart's lags (n when n <= 39, else 40).
CrossCorrelations pair_cross_correlations(const PairChartData& data);

// The scale of the square plot, from the statistics of X and Y (n > 1) and the square's bottom
// and side: x_of(v) = trunc(((v - minimum X) side) / range X + 5), y_of(v) = trunc(bottom -
// ((v - minimum Y) side) / range Y), a constant side (range 0) on the middle of the square.
struct SquareScale {
    double x_minimum = 0;
    double x_range = 0;
    double y_minimum = 0;
    double y_range = 0;
    int bottom = 0;
    int side = 0;

    int x_of(double v) const
    {
        return x_range == 0 ? to_pixel(5 + side * 0.5)
                            : to_pixel(((v - x_minimum) * side) / x_range + 5);
    }
    int y_of(double v) const
    {
        return y_range == 0 ? to_pixel(bottom - side * 0.5)
                            : to_pixel(bottom - ((v - y_minimum) * side) / y_range);
    }
};

// From how many points draw_pair_chart draws the trajectory merged.
inline constexpr std::size_t trajectory_merged_from = 4096;

// The trajectory of the square plot: the one-pixel line in `colour` from point i to point i + 1
// for i = 0 to n - 2, point i at (x_of(x[i]), y_of(y[i])), n the shorter length. `merged` off
// draws every line on the surface. `merged` on paints the same pixels: it gathers the pixels of
// the lines (one colour, so a pixel painted twice is painted once) and paints each row's runs
// of them, with a line of no length left out and a line left out when every pixel of the
// rectangle between its ends is known to be gathered already (its pixels all lie in it). When
// a point lies off the surface it draws every line as `merged` off does.
void draw_trajectory(DrawingSurface& surface, const SquareScale& scale, std::span<const double> x,
                     std::span<const double> y, Colour colour, bool merged);

// What the square plot of long sequences (a correlogram, or an XY chart) draws from them: the
// statistics of its two sequences, for every size of the graph area, and the runs of pixels the
// trajectory paints at one size, so that a repaint at that size paints them again instead of
// going through every value, and a drawing at another size takes one pass, not three. It takes a
// few bytes per pixel of the area, not per value, and keeps no reference to the values: a
// correlogram's knows the series by its address, count and statistics (follow), so whoever changes
// the values in place clears it; whoever keeps one for other data clears it when the data changes.
class CorrelogramTrace {
  public:
    // Makes it the trace of the series values[0 .. count-1] with these statistics: emptied when
    // it was another's.
    void follow(std::span<const double> values, int count, const SeriesStatistics& statistics);

    // Whether it holds a trace of the followed series drawn at this size and line height.
    bool holds(int width, int height, int line_height) const;

    void clear();

    // The memory it holds, in bytes.
    std::size_t memory() const { return runs_.capacity() * sizeof(PixelRun); }

    // Whether it holds the statistics of its two sequences; their minima, maxima and ranges,
    // as the readout under the mouse takes them (locate_pair of the same sequences).
    bool located() const { return located_; }
    PairLocation location() const
    {
        return {x_statistics_[0], x_statistics_[1], x_statistics_[2],
                y_statistics_[0], y_statistics_[1], y_statistics_[2]};
    }

  private:
    friend struct CorrelogramTraceAccess;
    const double* data_ = nullptr;
    int count_ = -1;
    double minimum_ = 0;
    double range_ = 0;
    double mean_ = 0;
    bool located_ = false; // the statistics below are known, whatever the size
    bool built_ = false;   // the runs are those of the size below
    int width_ = 0;
    int height_ = 0;
    int line_height_ = 0;
    // The square plot's statistics of X and Y: minimum, maximum, range, mean.
    double x_statistics_[4] = {};
    double y_statistics_[4] = {};
    // The trajectory's pixels, row by row, each run painted as one line.
    std::vector<PixelRun> runs_;
};

// Draws the chart on the graph area, which the caller has cleared. `cross` off: the square plot
// (title "Correlogramma" when `lagged`, else "GraficoXY"), drawn when n >= 1: red frame, blue
// zero lines where zero lies strictly inside the data, green mean lines, the labels, and the
// trajectory joining the points in order. `cross` on (`lagged` ignored), when n > 2: the bars of
// both sides, the significance lines at +-2 / sqrt(n), the frame and middle line, the labels.
// Choices where the scale is undefined: n = 1 draws the frame, title and labels only; a constant
// X (or Y) puts its points and mean line on the middle of that side of the square; constant data
// in the cross-correlation draws everything but the bars. With `settings.scales` the chart is
// drawn with its scales (draw_pair_chart_with_scales). The square plot of
// trajectory_merged_from points or more is drawn from `trace` when given (which the caller keeps
// for this data, a correlogram's made to follow the series the data is made of): from what it
// holds at this size, after keeping there what this drawing gathers otherwise. The
// cross-correlation's bars are those of `correlations` when given (which the caller computed
// with cross_correlations of this data and its number of lags), else computed here. The pixels
// are the same either way.
void draw_pair_chart(DrawingSurface& graph_area, const ChartSettings& settings, int& rotation_index,
                     const PairChartData& data, bool lagged, bool cross,
                     CorrelogramTrace* trace = nullptr,
                     const CrossCorrelations* correlations = nullptr);

// The size and text metrics of a surface, all a pair chart's geometry depends on.
struct SurfaceMetrics {
    int width = 0;
    int height = 0;
    int line_height = 0;
    int char_width = 0;
    int number_char_width = 0;
};
SurfaceMetrics surface_metrics(const DrawingSurface& surface);

// What draw_pair_chart on a surface of `metrics` computes from the data besides painting: the
// square plot's statistics and trace at that size into `trace` (as the drawing keeps them there),
// or the cross-correlation's coefficients into `correlations` (`cross`). It needs no surface and
// reads nothing but its arguments, so it runs on any thread; draw_pair_chart given them then
// paints the same pixels without going through the values.
void prepare_pair_chart(const SurfaceMetrics& metrics, const ChartSettings& settings,
                        const PairChartData& data, bool lagged, bool cross, CorrelogramTrace& trace,
                        CrossCorrelations& correlations);

} // namespace quilmor
