// The forecast chart: bands column by column, then the two polylines.
#include "charts/forecast_chart.h"

#include "charts/date_ticks.h"

#include "charts/plot_viewport.h"
#include "charts/primitives.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quilmor {

namespace {

// `share` quarters of the way from `colour` to `background`, channel by channel.
Colour towards(Colour colour, Colour background, unsigned share)
{
    // Works in integers on one byte at a time, so the top byte of the result stays 0. `share` must
    // be 0 to 4, as 4 - share is unsigned and would wrap. A channel of 0 against a background of
    // 255 at share 3 gives 765 / 4 = 191.
    Colour out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned a = (colour >> shift) & 0xFFu;
        const unsigned b = (background >> shift) & 0xFFu;
        out |= ((a * (4 - share) + b * share) / 4) << shift;
    }
    return out;
}

// The bottom row, the height above it and the width between the 5-pixel side margins. An area 200
// high with a line height of 16 gives y0 = 195 and h = 174. Small areas make h or plot_width zero
// or negative, so callers test both before drawing.
struct Geometry {
    int y0 = 0;
    int h = 0;
    int plot_width = 0;
};

Geometry geometry(const DrawingSurface& area, const ChartSettings& settings)
{
    Geometry g;
    g.y0 = area.height() - 5;
    g.h = g.y0 - (settings.line_height + 5);
    g.plot_width = area.width() - 10;
    return g;
}

// The entries spread evenly from margin to margin: with m = 5 and a width of 100, entry 2 lies at
// 55. Fewer than two entries take the middle, which avoids dividing by zero.
double entry_x(std::size_t i, std::size_t m, int plot_width)
{
    return m > 1 ? static_cast<double>(i) * plot_width / static_cast<double>(m - 1) + 5
                 : 5 + plot_width * 0.5;
}

int value_row(double v, double lo, double hi, const Geometry& g)
{
    // Equal bounds leave nothing to divide by, so the value goes on the middle row.
    if (hi == lo)
        return to_pixel(g.y0 - g.h * 0.5);
    return to_pixel(g.y0 - ((v - lo) * g.h) / (hi - lo));
}

void plot_chart(DrawingSurface& area, const ChartSettings& settings, const ForecastChart& chart,
                Colour line_colour, double lo, double hi)
{
    const Geometry g = geometry(area, settings);
    const std::size_t m = chart.points(), n = chart.history.size(), steps = chart.point.size();
    // This has to come before history.back() below, which needs a value to be there.
    if (g.h <= 0 || g.plot_width <= 0 || chart.empty())
        return;
    const auto x_of = [&](std::size_t i) { return to_pixel(entry_x(i, m, g.plot_width)); };
    const auto row = [&](double v) { return value_row(v, lo, hi, g); };
    // Step k of the band (0: the last value, no width), its bounds.
    const double last = chart.history.back();
    const auto bound = [&](const std::vector<double>& b, std::size_t k) {
        return k == 0 ? last : b[k - 1];
    };
    const auto band = [&](const std::vector<double>& lower, const std::vector<double>& upper,
                          Colour colour) {
        // Segment k joins entry n - 1 + k to entry n + k, so with n = 8 segment 0 runs from the
        // last value (entry 7) to the first forecast (entry 8). Each bound vector needs an entry
        // for every step.
        for (std::size_t k = 0; k < steps; ++k) {
            const int xa = x_of(n - 1 + k), xb = x_of(n + k);
            const double la = bound(lower, k), lb = bound(lower, k + 1);
            const double ua = bound(upper, k), ub = bound(upper, k + 1);
            // One bound that is not finite drops the segments on both sides of it, leaving a gap
            // in the band.
            if (!std::isfinite(la) || !std::isfinite(lb) || !std::isfinite(ua) ||
                !std::isfinite(ub))
                continue;
            for (int x = xa; x <= xb; ++x) {
                // When both steps fall in one pixel column, t = 1 takes the later step's bounds
                // instead of dividing zero by zero.
                const double t = xb > xa ? static_cast<double>(x - xa) / (xb - xa) : 1.0;
                const int top = row(ua + (ub - ua) * t);
                const int bottom = row(la + (lb - la) * t);
                // Ending a row further gives the line a length even where top and bottom meet, as
                // at the last value.
                draw_line(area, x, top, x, bottom + 1, colour, 0);
            }
        }
    };
    // The wider band goes first, since it would otherwise paint over the narrower one.
    band(chart.lower_95, chart.upper_95, towards(line_colour, settings.background_colour, 3));
    band(chart.lower_80, chart.upper_80, towards(line_colour, settings.background_colour, 2));
    const auto polyline = [&](std::vector<Point>& points, Colour colour) {
        // A history of one value makes no line and shows only as the pixel set below.
        if (points.size() >= 2)
            area.draw_polyline(points.data(), points.size(), colour, 0);
        // The polyline leaves its end point out.
        if (!points.empty())
            area.set_pixel(points.back().x, points.back().y, colour);
    };
    std::vector<Point> values;
    for (std::size_t i = 0; i < n; ++i)
        values.push_back({x_of(i), row(chart.history[i])});
    std::vector<Point> forecasts = {values.back()};
    for (std::size_t k = 0; k < steps; ++k)
        forecasts.push_back({x_of(n + k), row(chart.point[k])});
    polyline(values, line_colour);
    polyline(forecasts, settings.text_colour);
}

} // namespace

ForecastChart make_forecast_chart(std::string title, std::span<const double> y,
                                  std::vector<double> point, std::vector<double> lower_80,
                                  std::vector<double> upper_80, std::vector<double> lower_95,
                                  std::vector<double> upper_95)
{
    ForecastChart chart;
    chart.title = std::move(title);
    // The size of `point` must be read before the vector is moved away below. With 100 values and
    // 6 steps, 24 are shown and `first` is 76; without steps the history stays empty and so does
    // the chart.
    const std::size_t shown = std::min(y.size(), 4 * point.size());
    chart.first = y.size() - shown;
    chart.history.assign(y.end() - static_cast<std::ptrdiff_t>(shown), y.end());
    chart.point = std::move(point);
    chart.lower_80 = std::move(lower_80);
    chart.upper_80 = std::move(upper_80);
    chart.lower_95 = std::move(lower_95);
    chart.upper_95 = std::move(upper_95);
    return chart;
}

void forecast_chart_bounds(const ForecastChart& chart, double& lo, double& hi)
{
    lo = hi = 0;
    bool any = false;
    const auto take = [&](const std::vector<double>& values) {
        for (double v : values) {
            if (!std::isfinite(v))
                continue;
            // The first finite value replaces the starting 0, so values of 5 and 7 give 5 to 7 and
            // not 0 to 7.
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    };
    // The 80 % bounds are not read, so that band stays on the scale only while it lies within the
    // range of the others.
    take(chart.history);
    take(chart.point);
    take(chart.lower_95);
    take(chart.upper_95);
}

PlotInsets forecast_chart_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                                 const ForecastChart& chart)
{
    if (!settings.scales)
        return {};
    double lo = 0, hi = 0;
    forecast_chart_bounds(chart, lo, hi);
    const Geometry g = geometry(graph_area, settings);
    return scale_insets(settings, value_scale_ticks(settings, lo, hi, g.y0, g.h));
}

std::size_t forecast_entry_at(const DrawingSurface& graph_area, PlotInsets insets,
                              const ForecastChart& chart, int x)
{
    const std::size_t m = chart.points();
    if (m < 2)
        return 0;
    // This inverts entry_x on the narrowed plot. With an area 120 wide, a left inset of 10 and m =
    // 5, x = 67 gives 52 / 100 * 4 = 2.08, hence entry 2.
    const double width = graph_area.width() - insets.left - 10;
    const double fraction = width > 0 ? (x - insets.left - 5) / width : 0;
    const double i = std::round(fraction * static_cast<double>(m - 1));
    // Clamping comes before the cast because a negative double has no valid unsigned conversion;
    // an x outside the plot gives the first or last entry.
    return static_cast<std::size_t>(std::clamp(i, 0.0, static_cast<double>(m - 1)));
}

void draw_forecast_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                         int& rotation_index, const ForecastChart& chart)
{
    const DrawingScope scope(graph_area);
    fill_window(graph_area, settings.background_colour, 15, settings.background_colour);
    Colour line_colour = settings.line_colour;
    Colour header_colour = settings.text_colour;
    // The colour is taken before the test for an empty chart, so an empty one uses up a turn of
    // the rotation too.
    if (settings.rotate_colours) {
        line_colour =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        header_colour = line_colour;
    }
    draw_text(graph_area, 1, 2, chart.title, header_colour);
    if (chart.empty())
        return;
    double lo = 0, hi = 0;
    forecast_chart_bounds(chart, lo, hi);
    if (!settings.scales) {
        plot_chart(graph_area, settings, chart, line_colour, lo, hi);
        return;
    }
    const PlotInsets insets = forecast_chart_insets(graph_area, settings, chart);
    PlotViewport plot(graph_area, insets, chart_header_rows(settings));
    plot_chart(plot, settings, chart, line_colour, lo, hi);
    // Measured on the viewport, so that the axes match what plot_chart drew there. Its rows serve
    // on graph_area unchanged, while its columns need the left inset added.
    const Geometry g = geometry(plot, settings);
    if (g.h <= 0 || g.plot_width <= 0)
        return;
    draw_value_axis(graph_area, settings, insets.left + 1, settings.line_height + 5, g.y0,
                    value_scale_ticks(settings, lo, hi, g.y0, g.h));
    const std::size_t m = chart.points();
    const double first = static_cast<double>(chart.first + 1);
    const int left = insets.left;
    // Takes fractional numbers, since a date may fall between two entries. The inset is added
    // after the conversion to a pixel, as the plot's own columns are converted before they are
    // shifted.
    const auto x_of_number = [&](double number) {
        return left +
               to_pixel(entry_x(static_cast<std::size_t>(0), m, g.plot_width) +
                        (number - first) * g.plot_width / std::max<double>(1, double(m - 1)));
    };
    std::vector<TickMark> marks;
    if (settings.calendar != nullptr && settings.calendar->regular()) {
        // The series' dates, continued over the forecasts: entry i is value first + i, 0-based.
        const int per_label =
            (date_label_length(*settings.calendar) + 2) * std::max(settings.char_width, 1);
        const double from = first - 1;
        for (const DateTick& t :
             date_axis_ticks(*settings.calendar, from, from + static_cast<double>(m - 1),
                             std::clamp(g.plot_width / std::max(per_label, 1), 1, 12)))
            marks.push_back({x_of_number(t.position + 1), t.position, t.label});
    } else {
        marks = quantity_ticks(settings, first, first + static_cast<double>(m - 1), g.plot_width,
                               x_of_number);
    }
    draw_index_axis(graph_area, settings, g.y0 + 2, insets.left + 1, graph_area.width() - 5, marks);
}

} // namespace quilmor
