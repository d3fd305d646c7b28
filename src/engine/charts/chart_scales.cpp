// The scales of the line, autocorrelation, spectrum, histogram, XY, correlogram and
// cross-correlation charts.
#include "charts/chart_scales.h"

#include "charts/axis_ticks.h"
#include "charts/date_ticks.h"
#include "charts/line_chart.h"
#include "charts/primitives.h"
#include "files/c_format.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace quilmor {

namespace {

// How far a tick reaches out of its axis line. The insets and label offsets below are built from
// it, so a change moves the labels along with the ticks.
constexpr int tick_length = 3;
// The tick values under an autocorrelation end at this lag, or at n - 1 when that is smaller.
constexpr int autocorrelation_label_lags = 40;

// The rows the charts' header takes; the plot starts below them.
int header_rows(const ChartSettings& settings)
{
    return settings.line_height + 5;
}

// The pixels taken by the longest label; 0 for an empty list, so a chart without value ticks still
// gets the fixed part of its left inset.
int widest(const ChartSettings& settings, const std::vector<TickMark>& ticks)
{
    int w = 0;
    for (const TickMark& t : ticks)
        w = std::max(w, label_width(settings, t.label));
    return w;
}

// The value scale on the left: a line from `top` to `bottom` at x = axis_x, a tick and a label,
// right-aligned, for each mark; a label is centred on its tick but never reaches into the rows
// of the header (title) above the plot.
void draw_left_scale(DrawingSurface& area, const ChartSettings& settings, int axis_x, int top,
                     int bottom, const std::vector<TickMark>& ticks)
{
    const Colour colour = settings.text_colour;
    draw_line(area, axis_x, top, axis_x, bottom + 1, colour, 0);
    const int half = settings.line_height / 2;
    for (const TickMark& t : ticks) {
        draw_line(area, axis_x - tick_length, t.position, axis_x + 1, t.position, colour, 0);
        // The label's top is held at line_height + 2 or lower. With 16-pixel lines a tick at row
        // 21 would put its label at row 13, inside the title; it is written at row 18 instead.
        draw_text(area, axis_x - tick_length - 1,
                  std::max(t.position - half, settings.line_height + 2), t.label, colour, true);
    }
}

// The index scale at the bottom: a line at y = axis_y from `left` to `right`, a tick below it
// and a label under that, centred on the tick, for each mark; the labels' top at `label_y`.
void draw_bottom_scale(DrawingSurface& area, const ChartSettings& settings, int axis_y, int left,
                       int right, int label_y, const std::vector<TickMark>& ticks)
{
    const Colour colour = settings.text_colour;
    draw_line(area, left, axis_y, right + 1, axis_y, colour, 0);
    const int limit = area.width();
    for (const TickMark& t : ticks) {
        draw_line(area, t.position, axis_y, t.position, axis_y + tick_length + 1, colour, 0);
        const int w = label_width(settings, t.label);
        // The label is moved inward when centring would cross an edge of the area. The inner
        // maximum keeps the clamp's upper bound from going below its lower one when a label is
        // wider than the area; such a label starts at 0.
        const int x = std::clamp(t.position - w / 2, 0, std::max(limit - w, 0));
        draw_text(area, x, label_y, t.label, colour);
    }
}

// Ticks of a quantity from q_lo to q_hi at the pixels `x_of` gives, as many as the labels
// leave room for along `length` pixels.
template <class XOf>
std::vector<TickMark> index_ticks(const ChartSettings& settings, double q_lo, double q_hi,
                                  int length, bool integers, XOf x_of)
{
    std::vector<TickMark> marks;
    const double largest = std::max(std::fabs(q_lo), std::fabs(q_hi));
    // The room one label needs: the widest of the ends' labels and two characters of space.
    int room = 0;
    // The number of ticks depends on the label width, and the label width on the step chosen. The
    // first try assumes the label of the larger end without decimals; the second uses the width
    // the first try's labels really had. For 0 to 1 over 100 pixels with 7-pixel characters, the
    // first try allows 4 ticks and gives "0", "0.5" and "1.0"; the second allows 2 and gives "0"
    // and "1".
    for (int tries = 0; tries < 2; ++tries) {
        const int per_label =
            std::max(room, label_width(settings, tick_label(largest, 1, largest))) +
            2 * std::max(settings.char_width, 1);
        // At least 2, because axis_ticks raises smaller limits to 2 anyway, and at most 12 however
        // long the axis is.
        const int max_ticks = std::clamp(length / std::max(per_label, 1), 2, 12);
        AxisTicks ticks = axis_ticks(q_lo, q_hi, max_ticks);
        // An axis of indices, lags or counts has nothing between whole numbers. Two values at 0
        // and 1 could get a step of 0.1, so the ends are rounded inward and at most two ticks
        // asked for, which gives 0 and 1. A step that is still below 1 leaves the axis without
        // marks.
        if (integers && ticks.step > 0 && ticks.step < 1) {
            ticks = axis_ticks(std::ceil(q_lo), std::floor(q_hi), 2);
            if (ticks.step > 0 && ticks.step < 1)
                ticks = AxisTicks{1, {}};
        }
        // The marks of the first try were placed for another step and must not remain among the
        // new ones.
        marks.clear();
        for (double v : ticks.values)
            marks.push_back({x_of(v), v, tick_label(v, ticks.step, largest)});
        const int w = widest(settings, marks);
        if (w <= room)
            break;
        // Remembered for the second try. After that try the marks are kept even if their labels
        // came out wider again.
        room = w;
    }
    return marks;
}

// A series' index axis: its dates when it has a calendar, else its indices.
std::vector<TickMark> series_index_ticks(const ChartSettings& settings, int left, int plot_width,
                                         double first, double count)
{
    // Dates have their own tick chooser, which needs the limit beforehand, so the room is taken
    // from the calendar's label length plus two characters instead of from finished labels. The
    // limit may go down to 1 here, since a date label can be long.
    if (settings.calendar != nullptr) {
        const int per_label =
            (date_label_length(*settings.calendar) + 2) * std::max(settings.char_width, 1);
        const int max_ticks = std::clamp(plot_width / std::max(per_label, 1), 1, 12);
        std::vector<TickMark> marks;
        for (const DateTick& t :
             date_axis_ticks(*settings.calendar, first, first + count - 1, max_ticks))
            marks.push_back({left + to_pixel(((t.position - first) / count) * plot_width + 5),
                             t.position, t.label});
        return marks;
    }
    // Each index owns plot_width / count pixels and is marked at the start of its share, 5 pixels
    // in from the inset. With first 1, count 10 and a plot_width of 400, index 1 falls at left + 5
    // and index 10 at left + 365, short of the right end.
    return index_ticks(settings, first, first + count - 1, plot_width, true, [&](double index) {
        return left + to_pixel(((index - first) / count) * plot_width + 5);
    });
}

// The plot's measures once the insets are taken off. Rows count from the top of the whole area,
// while columns computed from `width` still need the left inset added.
struct Geometry {
    int width = 0; // the viewport's
    int height = 0;
    // The row of the lowest value; larger values go up from here.
    int y0 = 0;
    // The rows from the header's lower edge down to y0. It is zero or negative in a very low area,
    // so drawing code must test it first.
    int h = 0;
};

// Rows are reserved below the header and 5 more under the plot. An area of 640 by 400 with
// 16-pixel lines and insets of 40 and 19 gives width 600, height 381, y0 376 and h 355. The same
// insets must go to the PlotViewport, or the scales will not line up with the chart.
Geometry line_geometry(const DrawingSurface& area, const ChartSettings& settings, PlotInsets insets)
{
    Geometry g;
    g.width = area.width() - insets.left;
    g.height = area.height() - insets.bottom;
    g.y0 = g.height - 5;
    g.h = g.y0 - (settings.line_height + 5);
    return g;
}

// Decides how the bounds of the value scale are found and what the bottom scale counts.
enum class LineKind { series, autocorrelation, partial_autocorrelation, spectrum, histogram };

// A histogram is recognised by its title alone; the other special charts also need two_pass. Any
// other combination, the statistics title included, is treated as a plain series.
LineKind kind_of(std::string_view title, bool two_pass)
{
    if (title == histogram_title)
        return LineKind::histogram;
    if (title == autocorrelation_title && two_pass)
        return LineKind::autocorrelation;
    if (title == partial_autocorrelation_title && two_pass)
        return LineKind::partial_autocorrelation;
    if (title == spectrum_title && two_pass)
        return LineKind::spectrum;
    return LineKind::series;
}

// The value marks of a chart of this kind. It is called once with the full height to measure the
// insets and again with the reduced height to draw, so it must depend on nothing but its
// arguments.
std::vector<TickMark> left_ticks(const ChartSettings& settings, LineKind kind,
                                 std::span<const double> values, int n, int series_count, int y0,
                                 int h)
{
    switch (kind) {
    case LineKind::histogram: {
        // The classes are formed from the series' first series_count values, so n is not consulted
        // here. Without values there are no class bounds and the list is empty.
        const int count = clip_count(values, series_count);
        if (count <= 0)
            return {};
        const SeriesStatistics s = compute_statistics(values.data(), count);
        return class_bound_ticks(settings, s.minimum, s.maximum, y0, h);
    }
    case LineKind::autocorrelation:
    case LineKind::partial_autocorrelation:
        // Correlations get a fixed scale from -1 to 1, whatever the values are, so charts of
        // different series can be compared by eye.
        return value_scale_ticks(settings, -1, 1, y0, h);
    case LineKind::series:
    case LineKind::spectrum:
        break;
    }
    double lo = 0, hi = 0;
    // With no numbers to plot both bounds stay 0, which gives a single tick labelled "0" at
    // mid-height.
    plotted_bounds(values, clip_count(values, n), lo, hi);
    return value_scale_ticks(settings, lo, hi, y0, h);
}

} // namespace

std::vector<TickMark> series_axis_ticks(const ChartSettings& settings, int left, int plot_width,
                                        double first, double count)
{
    return series_index_ticks(settings, left, plot_width, first, count);
}

int chart_header_rows(const ChartSettings& settings)
{
    return header_rows(settings);
}

PlotInsets series_scale_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                               double lo, double hi)
{
    // The insets depend on the labels, the labels on the height, and the height on the insets. The
    // circle is broken by measuring the labels at the full height: the lower plot that results has
    // room for as many ticks or fewer.
    const Geometry whole = line_geometry(graph_area, settings, {});
    return scale_insets(settings, value_scale_ticks(settings, lo, hi, whole.y0, whole.h));
}

// The insets should be those series_scale_insets gave for the same area and bounds, otherwise the
// labels may not fit to the left of the axis.
void draw_series_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                        PlotInsets insets, double lo, double hi, double first, double count)
{
    const Geometry g = line_geometry(graph_area, settings, insets);
    const int plot_width = g.width - 10;
    // Written as a negated comparison so that a NaN count is turned away too; count is a divisor
    // in the tick positions.
    if (g.h <= 0 || plot_width <= 0 || !(count > 0))
        return;
    draw_left_scale(graph_area, settings, insets.left + 1, settings.line_height + 5, g.y0,
                    value_scale_ticks(settings, lo, hi, g.y0, g.h));
    const int axis_y = g.y0 + 2;
    draw_bottom_scale(graph_area, settings, axis_y, insets.left + 1, graph_area.width() - 5,
                      axis_y + tick_length + 1,
                      series_index_ticks(settings, insets.left, plot_width, first, count));
}

int label_width(const ChartSettings& settings, std::string_view label)
{
    // Takes the wider of the two character widths for all labels, so the estimate errs on the
    // large side. The 1 keeps the width of a non-empty label above zero when the settings hold no
    // widths.
    return static_cast<int>(label.size()) *
           std::max({settings.number_char_width, settings.char_width, 1});
}

PlotInsets scale_insets(const ChartSettings& settings, const std::vector<TickMark>& value_ticks)
{
    PlotInsets insets;
    // For a widest label of 28 pixels the inset is 35: the axis stands at 36, the labels end at
    // 32, and 4 pixels remain free at the left edge.
    insets.left = widest(settings, value_ticks) + tick_length + 4;
    // This is enough because the plot already ends 5 rows above its own lower edge. With height
    // 400 and 16-pixel lines the inset is 19, y0 is 376, the axis is at 378 and the labels run
    // from row 382 to 398.
    insets.bottom = settings.line_height + tick_length;
    return insets;
}

void plotted_bounds(std::span<const double> values, int m, double& lo, double& hi)
{
    // These zeros are the result when there are no values or all of them are NaN.
    lo = hi = 0;
    const auto count = static_cast<std::size_t>(std::max(clip_count(values, m), 0));
    // A long series in pieces on threads, each bounded from its first number on; the pieces'
    // bounds are joined in order by the same rule (std::min and std::max keep the earlier of
    // equal values), so the result is that of one pass, down to the sign of a zero bound.
    constexpr std::size_t values_per_thread = std::size_t{1} << 20;
    struct PieceBounds {
        double lo = 0;
        double hi = 0;
        // Tells a piece with real bounds from one that met no number, whose zeros mean nothing.
        bool any = false;
    };
    const std::size_t parts = pass_parts(count, values_per_thread);
    std::vector<PieceBounds> pieces(parts);
    // Each call writes just its own element of `pieces`, which has its full size beforehand, so
    // the threads need no lock.
    run_pieces(count, parts, [&](std::size_t part, std::size_t first, std::size_t last) {
        PieceBounds b;
        for (std::size_t i = first; i < last; ++i) {
            const double v = values[i];
            // A NaN taken as the first bound would stay there, since comparisons with it are false
            // and std::min and std::max would keep it.
            if (std::isnan(v))
                continue;
            if (!b.any) {
                b.lo = b.hi = v;
                b.any = true;
            }
            b.lo = std::min(b.lo, v);
            b.hi = std::max(b.hi, v);
        }
        pieces[part] = b;
    });
    bool any = false;
    for (const PieceBounds& b : pieces) {
        // Joining an empty piece would bring its zeros in: a stretch of NaN beside values from 5
        // to 9 would lower the minimum to 0.
        if (!b.any)
            continue;
        if (!any) {
            lo = b.lo;
            hi = b.hi;
            any = true;
        }
        lo = std::min(lo, b.lo);
        hi = std::max(hi, b.hi);
    }
}

std::vector<TickMark> value_scale_ticks(const ChartSettings& settings, double lo, double hi, int y0,
                                        int h)
{
    std::vector<TickMark> marks;
    // One tick for every two lines of text, plus one. A height of 200 with 16-pixel lines allows
    // 7; for values from 0 to 100 that gives a step of 20 and six ticks 40 pixels apart.
    const int max_ticks = std::clamp(h / std::max(2 * settings.line_height, 1) + 1, 2, 12);
    const AxisTicks ticks = axis_ticks(lo, hi, max_ticks);
    const double range = hi - lo;
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    for (double v : ticks.values) {
        // A flat series has no range to divide by, and a difference that overflows gives no usable
        // ratio; in both cases the ticks go to the middle of the plot.
        const int y = range == 0 || !std::isfinite(range) ? to_pixel(y0 - h * 0.5)
                                                          : to_pixel(y0 - ((v - lo) * h) / range);
        marks.push_back({y, v, tick_label(v, ticks.step, largest)});
    }
    return marks;
}

// Class bounds are seldom round, so the digits follow from how the class width compares with the
// largest bound. Width 0.25 and largest 12 have exponents -1 and 1, giving 1 + 1 + 2 = 4
// significant digits, enough to tell "10.5" from "10.75".
std::string class_bound_label(double bound, double class_width, double largest)
{
    // Without a usable width there is no scale for the digits. A step of 0 makes tick_label write
    // up to six significant digits, or "0" for zero.
    if (bound == 0 || !(class_width > 0) || !std::isfinite(class_width))
        return tick_label(bound, 0, largest);
    const int digits = std::clamp(
        static_cast<int>(std::floor(std::log10(std::max(std::fabs(largest), class_width)))) -
            static_cast<int>(std::floor(std::log10(class_width))) + 2,
        2, 15);
    return c_format("%.*g", digits, bound);
}

std::vector<TickMark> class_bound_ticks(const ChartSettings& settings, double lo, double hi, int y0,
                                        int h)
{
    std::vector<TickMark> marks;
    // Whole pixels per class. The remainder of the division is left unused at the top, and the
    // marks below step by the same whole number.
    const int b = h / histogram_class_count;
    const double d = std::fabs(hi - lo) / histogram_class_count;
    // Skips bounds when the classes are lower than a line of text. With 16-pixel lines, classes of
    // 18 pixels have every bound labelled, those of 10 every second and those of 6 every fourth.
    const int every = b < settings.line_height ? (b * 2 < settings.line_height ? 4 : 2) : 1;
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    for (int k = 0; k <= histogram_class_count; k += every) {
        // The last bound is the maximum itself, since lo + k * d may miss it by a rounding error.
        const double bound = k == histogram_class_count ? hi : lo + k * d;
        marks.push_back({y0 - (k * b + 5), bound, class_bound_label(bound, d, largest)});
        // When all values are equal the bounds coincide, and one mark says it all.
        if (d == 0)
            break;
    }
    return marks;
}

PlotInsets chart_scale_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                              std::span<const double> values, int n, std::string_view title,
                              int series_count)
{
    // No two_pass is passed in, so it is derived from the title. The insets match those of
    // draw_chart_with_scales when both calls arrive at the same kind.
    const bool two_pass = title != statistics_title;
    const Geometry whole = line_geometry(graph_area, settings, {});
    return scale_insets(settings, left_ticks(settings, kind_of(title, two_pass), values, n,
                                             series_count, whole.y0, whole.h));
}

void draw_chart_with_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                            int& rotation_index, std::span<const double> values, int n,
                            bool two_pass, std::string_view title,
                            const SeriesStatistics& statistics, int series_count,
                            ClassCounts& class_counts, const ScaleContext& context)
{
    if (n <= 0)
        return;
    const LineKind kind = kind_of(title, two_pass);
    const PlotInsets insets =
        scale_insets(settings, left_ticks(settings, kind, values, n, series_count,
                                          line_geometry(graph_area, settings, {}).y0,
                                          line_geometry(graph_area, settings, {}).h));
    // The viewport gets the same insets as line_geometry below; that agreement keeps ticks and
    // curve on the same pixels.
    PlotViewport plot(graph_area, insets, header_rows(settings));
    ChartSettings plain = settings;
    // The chart itself is drawn without scales, as they are added afterwards on the whole area,
    // outside the viewport.
    plain.scales = false;
    draw_chart(plot, plain, rotation_index, values, n, two_pass, title, statistics, series_count,
               class_counts);

    const Geometry g = line_geometry(graph_area, settings, insets);
    const int left = insets.left;
    const int plot_width = g.width - 10;
    // The chart stays as drawn; there is just no room for its scales.
    if (g.h <= 0 || plot_width <= 0)
        return;
    // Computed again rather than reused from the insets, because the plot is now lower and both
    // the positions and the number of ticks may differ.
    const std::vector<TickMark> value_marks =
        left_ticks(settings, kind, values, n, series_count, g.y0, g.h);
    const int top = settings.line_height + 5;
    draw_left_scale(graph_area, settings, left + 1, top, g.y0, value_marks);

    const int axis_y = g.y0 + 2;
    const int label_y = axis_y + tick_length + 1;
    std::vector<TickMark> marks;
    // The positions below divide by n, so it has to be the number of values really present.
    n = clip_count(values, n);
    switch (kind) {
    case LineKind::series: {
        // Only the series' own values have its dates.
        ChartSettings indexed = settings;
        if (title != statistics_title)
            indexed.calendar = nullptr;
        marks = series_index_ticks(indexed, left, plot_width, context.index_origin, n);
        break;
    }
    case LineKind::autocorrelation: {
        const double m = n - 1;
        // Lag 0 stands at the left end and lag n - 1 at the right, so the divisor is n - 1: with
        // 21 values over 400 pixels, lag 5 falls at left + 105. A single value would make the
        // divisor 0, so the bottom scale is left out.
        if (m < 1)
            return;
        marks = index_ticks(
            settings, 0, std::min<double>(m, autocorrelation_label_lags), plot_width, true,
            [&](double lag) { return left + to_pixel((lag / m) * plot_width + 5); });
        break;
    }
    case LineKind::partial_autocorrelation: {
        // Lags 1 to n - 1 are drawn, lag k at k / n of the plot.
        const double m = n;
        if (n < 2)
            return;
        marks = index_ticks(settings, 0, m - 1, plot_width, true, [&](double lag) {
            return left + to_pixel((lag / m) * plot_width + 5);
        });
        break;
    }
    case LineKind::spectrum: {
        // Entry i holds the spectrum at the angular frequency (i + 1) times the step.
        const double step = context.angular_step > 0
                                ? context.angular_step
                                : (series_count > 0 ? 2 * std::numbers::pi / series_count : 0);
        // With no step known the axis line is still drawn, but without marks.
        if (!(step > 0))
            break;
        const double m = n;
        // Dividing by the step and taking 1 away turns a frequency back into its entry number.
        // With n 50 and a plot_width of 500, three times the step is entry 2, at about left + 25.
        marks = index_ticks(settings, step, n * step, plot_width, false, [&](double f) {
            return left + to_pixel(((f / step - 1) / m) * plot_width + 5);
        });
        break;
    }
    case LineKind::histogram: {
        const int count = clip_count(values, series_count);
        if (count <= 0)
            return;
        marks = index_ticks(settings, 0, count, plot_width, true, [&](double c) {
            // The full width stands for all count values. The product is formed in 64 bits because
            // 1000 pixels times 3 million values already exceeds an int.
            return left + static_cast<int>(static_cast<std::int64_t>(plot_width) *
                                               static_cast<std::int64_t>(c) / count +
                                           5);
        });
        break;
    }
    }
    draw_bottom_scale(graph_area, settings, axis_y, left + 1, graph_area.width() - 5, label_y,
                      marks);
}

namespace {

// The plot of a pair chart: `bottom` is the row of its lower edge and `side` its height, which is
// also its width unless the chart is a cross-correlation.
struct SquareGeometry {
    int bottom = 0;
    int side = 0;
};

SquareGeometry pair_geometry(int width, int height, int line_height, bool cross)
{
    SquareGeometry g;
    g.bottom = height - line_height - 5;
    g.side = g.bottom - (line_height + 5);
    // An XY plot must be as wide as it is high, so in a narrow area the width sets the size. With
    // 16-pixel lines a height of 400 gives bottom 379 and side 358; a width of 300 reduces them to
    // 290 and 269. A cross-correlation uses the full width and skips this.
    if (!cross && !(width - 10 > g.bottom)) {
        g.bottom = width - 10;
        g.side = g.bottom - (line_height + 5);
    }
    return g;
}

std::vector<TickMark> pair_value_ticks(const ChartSettings& settings, const PairChartData& data,
                                       bool cross, SquareGeometry g)
{
    if (cross)
        return value_scale_ticks(settings, -1, 1, g.bottom, g.side);
    const std::size_t n = std::min(data.x.size(), data.y.size());
    // A single pair spans no range, so the scale has no marks.
    if (n < 2)
        return {};
    // The bounds of the statistics, without their pass for the deviations.
    const SeriesLocation sy = locate_series(data.y.data(), static_cast<int>(n));
    return value_scale_ticks(settings, sy.minimum, sy.maximum, g.bottom, g.side);
}

} // namespace

PlotInsets pair_chart_scale_insets(const ChartSettings& settings, const PairChartData& data,
                                   bool cross, int height)
{
    // The width is not known here, so one large enough to leave the height in charge is used. The
    // labels are thus measured on the largest square this height allows.
    const SquareGeometry g = pair_geometry(1 << 20, height, settings.line_height, cross);
    PlotInsets insets = scale_insets(settings, pair_value_ticks(settings, data, cross, g));
    // The name labels under the plot keep their line; the tick labels go below them.
    insets.bottom = settings.line_height + 1;
    return insets;
}

void draw_pair_chart_with_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                                 int& rotation_index, const PairChartData& data, bool lagged,
                                 bool cross, CorrelogramTrace* trace,
                                 const CrossCorrelations* correlations)
{
    // Values beyond the end of the shorter series have no partner and are left out of the scales.
    const std::size_t n = std::min(data.x.size(), data.y.size());
    if (n == 0)
        return;
    const PlotInsets insets = pair_chart_scale_insets(settings, data, cross, graph_area.height());
    PlotViewport plot(graph_area, insets, header_rows(settings));
    ChartSettings plain = settings;
    plain.scales = false;
    draw_pair_chart(plot, plain, rotation_index, data, lagged, cross, trace, correlations);
    // A cross-correlation of one or two pairs gets no scales.
    if (cross && n <= 2)
        return;

    const int L = settings.line_height;
    const int left = insets.left;
    // Measured on the viewport, whose insets are already taken off. Rows can be used on the whole
    // area as they are; columns need `left` added.
    const SquareGeometry g = pair_geometry(plot.width(), plot.height(), L, cross);
    if (g.side <= 0)
        return;
    draw_left_scale(graph_area, settings, left + 1, g.bottom - g.side, g.bottom,
                    pair_value_ticks(settings, data, cross, g));

    const int label_y = g.bottom + L + 1;
    std::vector<TickMark> marks;
    if (cross) {
        const int width = plot.width() - 10;
        const int centre = width / 2 + 5;
        const int lags = n <= 39 ? static_cast<int>(n) - 1 : 39;
        // Lags run to 39 on either side, or to n - 1 for shorter series, with width / 80 pixels
        // for each. For a width of 400 the centre is 205 and lag 10 lies 50 pixels away, at left +
        // 155 and left + 255. Dividing the absolute lag keeps both sides symmetric under integer
        // rounding.
        marks = index_ticks(settings, -lags, lags, width, true, [&](double lag) {
            const int i = static_cast<int>(std::fabs(lag));
            const int offset = (width * i) / 80;
            return left + (lag < 0 ? centre - offset : centre + offset);
        });
    } else {
        if (n < 2)
            return;
        const SeriesLocation sx = locate_series(data.x.data(), static_cast<int>(n));
        const double range = sx.maximum - sx.minimum;
        // The length is the side of the square and not the viewport's width, so the marks end
        // where the points do.
        marks = index_ticks(settings, sx.minimum, sx.maximum, g.side, false, [&](double v) {
            // Equal x values, or a range that overflows, put the marks in the middle, as
            // value_scale_ticks does for the other axis.
            if (range == 0 || !std::isfinite(range))
                return left + to_pixel(5 + g.side * 0.5);
            return left + to_pixel(((v - sx.minimum) * g.side) / range + 5);
        });
    }
    // The ticks hang from the plot's bottom edge; their labels stand under the name labels.
    const Colour colour = settings.text_colour;
    for (const TickMark& t : marks) {
        draw_line(graph_area, t.position, g.bottom, t.position, g.bottom + tick_length + 1, colour,
                  0);
        const int w = label_width(settings, t.label);
        // The labels are kept inside the whole area, so the outermost ones may stand off-centre
        // from their ticks.
        const int x = std::clamp(t.position - w / 2, 0, std::max(graph_area.width() - w, 0));
        draw_text(graph_area, x, label_y, t.label, colour);
    }
}

void draw_value_axis(DrawingSurface& area, const ChartSettings& settings, int axis_x, int top,
                     int bottom, const std::vector<TickMark>& ticks)
{
    draw_left_scale(area, settings, axis_x, top, bottom, ticks);
}

void draw_index_axis(DrawingSurface& area, const ChartSettings& settings, int axis_y, int left,
                     int right, const std::vector<TickMark>& ticks)
{
    draw_bottom_scale(area, settings, axis_y, left, right, axis_y + tick_length + 1, ticks);
}

std::vector<TickMark> quantity_ticks(const ChartSettings& settings, double q_lo, double q_hi,
                                     int length, const std::function<int(double)>& x_of)
{
    // Ticks may fall on fractions here, as the quantity is not taken to be a count or an index.
    return index_ticks(settings, q_lo, q_hi, length, false, x_of);
}

} // namespace quilmor
