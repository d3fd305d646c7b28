// The smoothed spectrum's chart, drawn column by column from the pyramid of its logarithms.
#include "charts/smoothed_spectrum_chart.h"

#include "charts/axis_ticks.h"
#include "charts/plot_viewport.h"
#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quilmor {

namespace {

// Half the height of the end ticks on the bandwidth bar, in pixels; plot_chart also uses it to set
// how far below the plot's top the bar lies.
constexpr int bar_tick = 2;

// Two thirds of the way from `colour` to `background`, channel by channel.
Colour lighter(Colour colour, Colour background)
{
    // Each channel gives (a + 2b) / 3, rounded down: 0 over a background of 255 becomes 170. The
    // result never exceeds 255, so no channel spills into the next.
    Colour out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned a = (colour >> shift) & 0xFFu;
        const unsigned b = (background >> shift) & 0xFFu;
        out |= ((a + 2 * b) / 3) << shift;
    }
    return out;
}

// The pixel frame of a plot: the lowest logarithm lies on row y0 and the highest h rows above it.
// A height of 300 with a line height of 15 gives y0 = 295, h = 275 and a top row of 20. In a small
// area h or plot_width can be zero or negative, so the drawing code tests both before using them.
struct Geometry {
    int width = 0;
    int y0 = 0;
    int h = 0;
    int plot_width = 0;
};

Geometry geometry(const DrawingSurface& area, const ChartSettings& settings)
{
    Geometry g;
    g.width = area.width();
    g.y0 = area.height() - 5;
    g.h = g.y0 - (settings.line_height + 5);
    g.plot_width = g.width - 10;
    return g;
}

// The pixel row of a logarithm between lo (at y0) and hi (at y0 - h).
int log_row(double v, double lo, double hi, int y0, int h)
{
    // A flat range would divide by zero; it goes to mid-height, the same row where log_value_ticks
    // puts its single tick.
    if (hi == lo)
        return to_pixel(y0 - h * 0.5);
    return to_pixel(y0 - ((v - lo) * h) / (hi - lo));
}

} // namespace

std::string log_tick_label(double value)
{
    // The 1e-9 keeps a power of ten whose logarithm comes out just under a whole number in its own
    // decade. The exact comparison below then picks the labels: 10000 gives "1e4", 20000 stays
    // "20000", and 1000 stays "1000" because its exponent is not above 3.
    const double exponent = std::floor(std::log10(value) + 1e-9);
    if (std::fabs(exponent) > 3 && value == std::pow(10.0, exponent))
        return c_format("1e%d", static_cast<int>(exponent));
    return c_format("%g", value);
}

SmoothedSpectrumChart make_smoothed_spectrum_chart(SmoothedSpectrum&& estimate)
{
    SmoothedSpectrumChart chart;
    chart.estimate = std::move(estimate);
    const SmoothedSpectrum& e = chart.estimate;
    chart.log_density.resize(e.density.size());
    // A density of zero or less, or NaN, becomes NAN: the pyramid's bounds leave it out and the
    // plot breaks there.
    for (std::size_t i = 0; i < e.density.size(); ++i)
        chart.log_density[i] = e.density[i] > 0 ? std::log10(e.density[i]) : NAN;
    chart.pyramid.build(chart.log_density);
    // The interval around a density is the density times df / chi2, which on logarithms is a
    // constant shift, so two offsets serve all points. The larger chi2 gives the lower edge: with
    // df 10, chi2_upper 20 and chi2_lower 4, the offsets are about -0.301 and 0.398.
    chart.lower_offset = std::log10(e.df / e.chi2_upper);
    chart.upper_offset = std::log10(e.df / e.chi2_lower);
    return chart;
}

std::string smoothed_spectrum_header(const SmoothedSpectrum& estimate)
{
    return c_format("Spettro smussato: gl %.4g, banda %.4g", estimate.df, estimate.bandwidth);
}

// The offsets widen the range so that the band fits around the extreme points too. Zero for both
// stands for no usable range, which a caller cannot tell from a real range at 0;
// draw_smoothed_spectrum_chart therefore tests the pyramid's bounds itself.
void smoothed_spectrum_bounds(const SmoothedSpectrumChart& chart, double& lo, double& hi)
{
    lo = hi = 0;
    const ValueBounds b = chart.pyramid.bounds(chart.log_density, 0, chart.points());
    if (b.empty || !std::isfinite(chart.lower_offset) || !std::isfinite(chart.upper_offset))
        return;
    lo = b.minimum + chart.lower_offset;
    hi = b.maximum + chart.upper_offset;
}

std::vector<TickMark> log_value_ticks(const ChartSettings& settings, double lo, double hi, int y0,
                                      int h)
{
    std::vector<TickMark> marks;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return marks;
    if (hi == lo) {
        marks.push_back(
            {to_pixel(y0 - h * 0.5), std::pow(10.0, lo), c_format("%.3g", std::pow(10.0, lo))});
        return marks;
    }
    // About one tick per two text lines: h = 275 with a line height of 15 gives 275 / 30 + 1 = 10.
    const int max_ticks = std::clamp(h / std::max(2 * settings.line_height, 1) + 1, 2, 12);
    // Counts the whole powers of ten inside the range; it can be 0, as for lo = 0.2 and hi = 0.8,
    // where first is 1 and last is 0.
    const auto first = static_cast<long long>(std::ceil(lo));
    const auto last = static_cast<long long>(std::floor(hi));
    const long long decades = last - first + 1;
    const auto add = [&](double log_value) {
        const double v = std::pow(10.0, log_value);
        marks.push_back({log_row(log_value, lo, hi, y0, h), v, log_tick_label(v)});
    };
    if (decades >= 2) {
        // Rounded up so the marks stay within max_ticks: 25 decades with 10 ticks gives every
        // third one, 9 marks.
        const long long every = (decades + max_ticks - 1) / max_ticks;
        for (long long k = first; k <= last; ++k)
            if ((k - first) % every == 0)
                add(static_cast<double>(k));
        return marks;
    }
    // Within about a decade: 1, 2 and 5 times the powers of ten around it.
    for (long long k = first - 1; k <= last; ++k)
        for (double mantissa : {1.0, 2.0, 5.0}) {
            // The loop starts one decade below first because multiples of that power can still be
            // in range: for 0.2 to 0.8, k = 0 yields the marks 2 and 5, at 0.301 and 0.699.
            const double log_value = static_cast<double>(k) + std::log10(mantissa);
            if (log_value >= lo && log_value <= hi)
                add(log_value);
        }
    if (marks.size() >= 2)
        return marks;
    // Narrower still: round values of the range, each at its logarithm.
    marks.clear();
    // The steps are chosen on the values, not their logarithms, so the marks are evenly spaced in
    // value but not in pixels. For 0.75 to 0.95 the values run from about 5.62 to 8.91.
    const double a = std::pow(10.0, lo);
    const double b = std::pow(10.0, hi);
    const AxisTicks ticks = axis_ticks(a, b, max_ticks);
    for (double v : ticks.values)
        if (v > 0)
            marks.push_back({log_row(std::log10(v), lo, hi, y0, h), v,
                             tick_label(v, ticks.step, std::max(std::fabs(a), std::fabs(b)))});
    return marks;
}

// The ticks here serve only to size the margins, since the plot's own size depends on them; the
// drawing computes its ticks again from the viewport.
PlotInsets smoothed_spectrum_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                                    const SmoothedSpectrumChart& chart)
{
    if (!settings.scales)
        return {};
    double lo = 0, hi = 0;
    smoothed_spectrum_bounds(chart, lo, hi);
    const Geometry g = geometry(graph_area, settings);
    return scale_insets(settings, log_value_ticks(settings, lo, hi, g.y0, g.h));
}

std::size_t smoothed_spectrum_point_at(const DrawingSurface& graph_area, PlotInsets insets,
                                       const SmoothedSpectrumChart& chart, int x)
{
    const std::size_t m = chart.points();
    if (m == 0)
        return 0;
    // Inverts the plot's mapping of point i to x = i / m * width + 5, shifted by the left inset.
    // With no inset, a 610-pixel area and 300 points, x = 305 gives point 150. Positions outside
    // the plot clamp to the first or last point, and an empty chart also answers 0, so callers
    // must check for points.
    const double width = graph_area.width() - insets.left - 10;
    const double fraction = width > 0 ? (x - insets.left - 5) / width : 0;
    const double i = std::round(fraction * static_cast<double>(m));
    return static_cast<std::size_t>(std::clamp(i, 0.0, static_cast<double>(m - 1)));
}

namespace {

// The plot of the chart on `area` (the whole graph area, or the viewport inside the scales).
void plot_chart(DrawingSurface& area, const ChartSettings& settings,
                const SmoothedSpectrumChart& chart, Colour line_colour, double lo, double hi)
{
    const Geometry g = geometry(area, settings);
    const std::size_t m = chart.points();
    if (g.h <= 0 || g.plot_width <= 0 || m == 0)
        return;
    const std::span<const double> logs(chart.log_density);
    const std::vector<ColumnSpan> columns =
        column_spans(logs, chart.pyramid, 0, m, 5, g.plot_width);
    const auto row = [&](double v) { return log_row(v, lo, hi, g.y0, g.h); };

    // The band, column by column; between two columns with points, the band is interpolated
    // along the logarithms of the neighbouring points.
    const Colour band = lighter(line_colour, settings.background_colour);
    // Rows grow downwards, so the upper edge comes from the largest value and the upper offset.
    // The extra row at the bottom makes up for the line's unpainted end.
    const auto band_column = [&](int x, double low, double high) {
        const int top = row(high + chart.upper_offset);
        const int bottom = row(low + chart.lower_offset);
        draw_line(area, x, top, x, bottom + 1, band, 0);
    };
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const ColumnSpan& c = columns[k];
        if (!c.bounds.empty)
            band_column(c.x, c.bounds.minimum, c.bounds.maximum);
        if (k + 1 == columns.size())
            break;
        const ColumnSpan& next = columns[k + 1];
        const double from = logs[c.last_index];
        const double to = logs[next.first_index];
        if (std::isnan(from) || std::isnan(to))
            continue;
        // Runs only where points are more than a pixel apart: from 1 at x = 10 to 3 at x = 14,
        // columns 11 to 13 take 1.5, 2 and 2.5.
        for (int x = c.x + 1; x < next.x; ++x) {
            const double v = from + (to - from) * (x - c.x) / (next.x - c.x);
            band_column(x, v, v);
        }
    }

    // The density's polyline over it: each column through its first value, its extremes and
    // its last value, broken where the density is not above 0.
    std::vector<Point> run;
    // A polyline of one point would paint nothing, so a lone point is set as a pixel.
    const auto flush = [&] {
        if (run.size() >= 2)
            area.draw_polyline(run.data(), run.size(), line_colour, 0);
        else if (run.size() == 1)
            area.set_pixel(run[0].x, run[0].y, line_colour);
        run.clear();
    };
    const auto add = [&](int x, double v) {
        const Point p{x, row(v)};
        if (run.empty() || run.back().x != p.x || run.back().y != p.y)
            run.push_back(p);
    };
    for (const ColumnSpan& c : columns) {
        if (c.bounds.empty) {
            flush();
            continue;
        }
        const double first = logs[c.first_index];
        const double last = logs[c.last_index];
        if (std::isnan(first))
            flush();
        else
            add(c.x, first);
        // The bounds skip gaps, so a column that starts or ends in one still shows its extremes.
        // In a column with a single point all four values coincide and add keeps one.
        add(c.x, c.bounds.minimum);
        add(c.x, c.bounds.maximum);
        if (std::isnan(last))
            flush();
        else
            add(c.x, last);
    }
    // The last point is painted too: the polyline leaves its end point out.
    if (!run.empty()) {
        // Copied first, because flush empties the run.
        const Point end = run.back();
        flush();
        area.set_pixel(end.x, end.y, line_colour);
    }

    // The bandwidth bar at the top right of the plot, one frequency step being the plot's
    // width over m points.
    const double pixels_per_cycle =
        static_cast<double>(g.plot_width) * chart.estimate.count / static_cast<double>(m);
    // With a plot 600 wide, 1000 values and 500 points, a cycle spans 1200 pixels and a bandwidth
    // of 0.02 gives 24. The bar is at least one pixel long, and its left end stops at the plot's
    // edge.
    const int length = std::max(1, to_pixel(chart.estimate.bandwidth * pixels_per_cycle));
    const int right = 5 + g.plot_width;
    const int left = std::max(5, right - length);
    const int y = settings.line_height + 5 + 2 * bar_tick + 2;
    draw_line(area, left, y, right + 1, y, settings.text_colour, 0);
    draw_line(area, left, y - bar_tick, left, y + bar_tick + 1, settings.text_colour, 0);
    draw_line(area, right, y - bar_tick, right, y + bar_tick + 1, settings.text_colour, 0);
}

} // namespace

void draw_smoothed_spectrum_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                                  int& rotation_index, const SmoothedSpectrumChart& chart)
{
    const DrawingScope scope(graph_area);
    // The header and the palette step come before the test for an empty spectrum, so a chart
    // without points still shows its header and advances rotation_index.
    fill_window(graph_area, settings.background_colour, 15, settings.background_colour);
    Colour line_colour = settings.line_colour;
    Colour header_colour = settings.text_colour;
    if (settings.rotate_colours) {
        line_colour =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        header_colour = line_colour;
    }
    draw_text(graph_area, 1, 2, smoothed_spectrum_header(chart.estimate), header_colour);
    if (chart.pyramid.bounds(chart.log_density, 0, chart.points()).empty)
        return;
    double lo = 0, hi = 0;
    smoothed_spectrum_bounds(chart, lo, hi);
    if (!settings.scales) {
        plot_chart(graph_area, settings, chart, line_colour, lo, hi);
        return;
    }
    const PlotInsets insets = smoothed_spectrum_insets(graph_area, settings, chart);
    PlotViewport plot(graph_area, insets, chart_header_rows(settings));
    plot_chart(plot, settings, chart, line_colour, lo, hi);

    // Measured on the viewport, as in plot_chart, so the ticks line up with the curve. The axes
    // are drawn on the whole graph area, hence the left inset added to their x positions.
    const Geometry g = geometry(plot, settings);
    if (g.h <= 0 || g.plot_width <= 0)
        return;
    draw_value_axis(graph_area, settings, insets.left + 1, settings.line_height + 5, g.y0,
                    log_value_ticks(settings, lo, hi, g.y0, g.h));
    const double n = chart.estimate.count;
    const double m = static_cast<double>(chart.points());
    const int left = insets.left;
    const std::vector<TickMark> marks =
        quantity_ticks(settings, 1 / n, m / n, g.plot_width, [&](double f) {
            // Point i has the frequency (i + 1) / n, so f * n - 1 is its index: with n = 1000, f =
            // 0.25 is point 249. The labels thus fall where the curve draws that point.
            return left + to_pixel(((f * n - 1) / m) * g.plot_width + 5);
        });
    draw_index_axis(graph_area, settings, g.y0 + 2, insets.left + 1, graph_area.width() - 5, marks);
}

} // namespace quilmor
