// The chart of several series together: layout, colours, drawing and readout.
#include "charts/overlay_chart.h"

#include "charts/chart_scales.h"
#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilmor {

namespace {

// Lays several series out on one axis of positions, draws them as lines with scales and a legend,
// and answers what lies under the mouse. make_overlay_chart fixes each value's position, the
// length of the axis and the value bounds. Drawing and mouse queries then derive a Frame from the
// chart, the settings and the surface size. Nothing of it is kept between calls, so a query agrees
// with the picture only when given the same size, settings and zoom as the drawing.
constexpr int tick_length = 3;
constexpr int legend_line = 16;

// Lines to choose from, dark ones first: the first that read on the background are taken.
constexpr Colour candidates[] = {
    make_colour(0, 0, 200),     make_colour(190, 0, 0),     make_colour(0, 110, 0),
    make_colour(130, 0, 130),   make_colour(150, 75, 0),    make_colour(0, 90, 120),
    make_colour(0, 0, 0),       make_colour(255, 255, 0),   make_colour(0, 255, 255),
    make_colour(255, 128, 255), make_colour(128, 255, 128), make_colour(255, 170, 60),
    make_colour(255, 255, 255),
};

// Turns a colour channel from 0 to 255 into linear light from 0 to 1, as the sRGB curve has it:
// straight near black, a power above. 10 (0.0392) takes the straight part, 11 (0.0431) the power.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Colour c)
{
    // The weights add up to 1, so black gives 0 and white 1, the ends contrast_ratio counts on for
    // its range of 1 to 21.
    return 0.2126 * channel(colour_red(c)) + 0.7152 * channel(colour_green(c)) +
           0.0722 * channel(colour_blue(c));
}

// Widens lo and hi by the numbers in values. The caller carries `any` from call to call, so
// several series can be gathered into one pair of bounds; while it is false, lo and hi hold no
// bound yet and the first number replaces both.
void bounds_of(const std::vector<double>& values, double& lo, double& hi, bool& any)
{
    for (double v : values) {
        if (std::isnan(v))
            continue;
        if (!any) {
            lo = hi = v;
            any = true;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

// Where the plot lies on the graph area.
struct Frame {
    int left = 0;
    int right = 0; // the room the right scale takes
    int top = 0;
    // The row of the lowest value; the highest lies h rows above it, at top.
    int y0 = 0;
    int h = 0;
    int plot_width = 0;
    std::vector<TickMark> left_ticks;
    std::vector<TickMark> right_ticks;
    IndexRange range; // the positions shown
    // The bounds y_of scales by: the chart's own, or when zoomed those of the values shown.
    double left_lo = 0, left_hi = 0, right_lo = 0, right_hi = 0;
};

int widest(const ChartSettings& settings, const std::vector<TickMark>& ticks)
{
    int w = 0;
    for (const TickMark& t : ticks)
        w = std::max(w, label_width(settings, t.label));
    return w;
}

// The indices [from, to) of series k's values whose positions the range shows.
std::pair<std::int64_t, std::int64_t> indices_shown(const OverlayChart& c, std::size_t k,
                                                    const IndexRange& r)
{
    const auto n = static_cast<std::int64_t>(c.series[k].values.size());
    const std::vector<std::int64_t>& places = c.places[k];
    // Without places the positions run on from the offset, so the ends are plain subtraction, cut
    // to the series: offset 5, 10 values and a range of 4 from position 8 give indices 3 to 7. A
    // series wholly outside the range gives an empty pair.
    if (places.empty())
        return {std::clamp<std::int64_t>(r.first - c.offsets[k], 0, n),
                std::clamp<std::int64_t>(r.first + r.count - c.offsets[k], 0, n)};
    // Both searches need the places in ascending order. The second looks for the first position
    // past the range, so that index is left out.
    return {std::lower_bound(places.begin(), places.end(), r.first) - places.begin(),
            std::lower_bound(places.begin(), places.end(), r.first + r.count) - places.begin()};
}

// The bounds of the values of series k at the positions shown.
void shown_bounds(const OverlayChart& c, std::size_t k, const IndexRange& r, double& lo, double& hi,
                  bool& any)
{
    const std::vector<double>& v = c.series[k].values;
    const auto [from, to] = indices_shown(c, k, r);
    for (std::int64_t i = from; i < to; ++i) {
        const double x = v[static_cast<std::size_t>(i)];
        if (std::isnan(x))
            continue;
        // lo and hi stay as the caller set them until a number turns up, so a zoom onto gaps alone
        // keeps the bounds of the whole data.
        if (!any) {
            lo = hi = x;
            any = true;
        }
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
}

// Measures in a fixed order: the bounds first, then the height, which the ticks need, then the
// ticks, whose widest label sets the side margins, and last the width left between them. The
// height or width can come out zero or negative on a small area, so callers check before drawing
// or dividing.
Frame frame_of(const DrawingSurface& area, const ChartSettings& settings, const OverlayChart& c)
{
    Frame f;
    f.range = overlay_shown_range(c);
    f.left_lo = c.left_lo;
    f.left_hi = c.left_hi;
    f.right_lo = c.right_lo;
    f.right_hi = c.right_hi;
    if (c.zoom.count > 0) {
        bool any_left = false, any_right = false;
        for (std::size_t k = 0; k < c.series.size(); ++k) {
            // The same test picks the scale in draw_series_line; the two must agree, or a line
            // would be scaled by the other series' bounds.
            if (c.two_scales && k == 1)
                shown_bounds(c, k, f.range, f.right_lo, f.right_hi, any_right);
            else
                shown_bounds(c, k, f.range, f.left_lo, f.left_hi, any_left);
        }
    }
    f.top = chart_header_rows(settings);
    const int bottom = settings.scales ? settings.line_height + tick_length : 0;
    f.y0 = area.height() - bottom - 5;
    f.h = f.y0 - f.top;
    if (settings.scales) {
        f.left_ticks = value_scale_ticks(settings, f.left_lo, f.left_hi, f.y0, f.h);
        f.left = widest(settings, f.left_ticks) + tick_length + 4;
        if (c.two_scales) {
            f.right_ticks = value_scale_ticks(settings, f.right_lo, f.right_hi, f.y0, f.h);
            // Leaves room for what draw_right_scale places: the axis stands at width - right - 1
            // and the labels start 5 pixels on, so the widest ends 3 pixels short of the edge.
            f.right = widest(settings, f.right_ticks) + tick_length + 4;
        }
    }
    // The 10 is a margin of 5 pixels on each side; x_of adds the left one.
    f.plot_width = area.width() - f.left - f.right - 10;
    return f;
}

int x_of(const Frame& f, double position)
{
    // With left 30, 10 positions shown and a plot width of 200, the fourth position shown lies at
    // 30 + 3 / 10 * 200 + 5 = 95. overlay_position_at undoes this sum, so the two change together.
    return f.left + to_pixel((position - static_cast<double>(f.range.first)) /
                                 static_cast<double>(f.range.count) * f.plot_width +
                             5);
}

int y_of(const Frame& f, double v, double lo, double hi)
{
    const double range = hi - lo;
    // A constant series would divide by zero, and infinite values or an overflowing difference
    // give no usable range; such lines run along the middle of the plot.
    if (range == 0 || !std::isfinite(range))
        return to_pixel(f.y0 - f.h * 0.5);
    return to_pixel(f.y0 - ((v - lo) * f.h) / range);
}

// The line of one series, the values of one pixel column merged into their first, lowest,
// highest and last points.
void draw_series_line(DrawingSurface& area, const Frame& f, const OverlayChart& c, std::size_t k,
                      Colour colour)
{
    const std::vector<double>& values = c.series[k].values;
    const bool right = c.two_scales && k == 1;
    const double lo = right ? f.right_lo : f.left_lo;
    const double hi = right ? f.right_hi : f.left_hi;
    std::vector<Point> points;
    // Draws the points gathered since the last gap and starts afresh. A lone point has no segment
    // to draw, so it is set as a pixel.
    const auto flush = [&] {
        if (points.size() == 1)
            area.set_pixel(points[0].x, points[0].y, colour);
        else if (!points.empty())
            area.draw_polyline(points.data(), points.size(), colour, 0);
        points.clear();
    };
    // The smallest int stands for no open column: the first value after it starts a column, and
    // close_column then adds nothing.
    int column = std::numeric_limits<int>::min();
    int first_y = 0, low = 0, high = 0, last_y = 0;
    const auto close_column = [&] {
        if (column == std::numeric_limits<int>::min())
            return;
        points.push_back({column, first_y});
        // A column with rows 40, 55, 30, 45 becomes those four points in that order, so the line
        // enters at the first value, covers the full height and leaves from the last. When every
        // value falls on one row, a single point is enough.
        if (low != first_y || high != first_y || last_y != first_y) {
            points.push_back({column, low});
            points.push_back({column, high});
            points.push_back({column, last_y});
        }
    };
    const auto [from, to] = indices_shown(c, k, f.range);
    for (std::int64_t j = from; j < to; ++j) {
        const auto i = static_cast<std::size_t>(j);
        const double v = values[i];
        if (std::isnan(v)) {
            // The column is closed before the flush so that its points still belong to the line
            // before the gap. Resetting it makes the next number start a new line, even in the
            // same pixel column.
            close_column();
            column = std::numeric_limits<int>::min();
            flush();
            continue;
        }
        const int x = x_of(f, static_cast<double>(place_of(c, k, j)));
        const int y = y_of(f, v, lo, hi);
        // Values in one pixel column only widen its extent, so a long series costs at most four
        // points a column.
        if (x != column) {
            close_column();
            column = x;
            first_y = low = high = last_y = y;
        } else {
            low = std::max(low, y); // lower on the screen: larger y
            high = std::min(high, y);
            last_y = y;
        }
    }
    // The last column is still open when the loop ends; without this its points would be missing.
    close_column();
    flush();
}

void draw_right_scale(DrawingSurface& area, const ChartSettings& settings, int axis_x, int top,
                      int bottom, const std::vector<TickMark>& ticks)
{
    const Colour colour = settings.text_colour;
    draw_line(area, axis_x, top, axis_x, bottom + 1, colour, 0);
    const int half = settings.line_height / 2;
    for (const TickMark& t : ticks) {
        draw_line(area, axis_x, t.position, axis_x + tick_length + 1, t.position, colour, 0);
        // Centres the label on its tick, but not above the top of the area.
        draw_text(area, axis_x + tick_length + 2, std::max(t.position - half, 0), t.label, colour);
    }
}

} // namespace

std::int64_t place_of(const OverlayChart& chart, std::size_t k, std::int64_t i)
{
    const std::vector<std::int64_t>& places = chart.places[k];
    return places.empty() ? chart.offsets[k] + i : places[static_cast<std::size_t>(i)];
}

OverlayChart make_overlay_chart(std::vector<OverlaySeries> series)
{
    OverlayChart c;
    // Done first, as the code below takes the last value and the first place of each series, which
    // an empty one lacks.
    std::erase_if(series, [](const OverlaySeries& s) { return s.values.empty(); });
    c.series = std::move(series);
    if (c.series.empty())
        return c;
    const Calendar* first = c.series.front().calendar ? &*c.series.front().calendar : nullptr;
    c.by_date = first != nullptr;
    // The calendar is tested before it is read, and `first` is read only while by_date holds, so
    // it is never followed when null.
    for (const OverlaySeries& s : c.series)
        c.by_date = c.by_date && s.calendar && s.calendar->frequency == first->frequency;
    // Regular periods line up by their numbers: weeks only when they fall on one weekday.
    bool by_period = c.by_date && first->regular();
    // The first weeks may differ either way: -14 % 7 is 0 and passes, 3 does not. Series that fail
    // are still aligned by date, through the merged dates below.
    if (by_period && first->frequency == Frequency::weekly)
        for (const OverlaySeries& s : c.series)
            by_period = by_period && (s.calendar->first - first->first) % 7 == 0;
    // place_of looks up places[k] for every series, so each has an entry; an empty one means that
    // the offset alone gives the position.
    c.places.assign(c.series.size(), {});
    if (by_period) {
        c.axis.frequency = first->frequency;
        c.axis.first = first->first;
        for (const OverlaySeries& s : c.series)
            c.axis.first = std::min(c.axis.first, s.calendar->first);
        // Weekly firsts are counted in days, so 700 and 721 give offsets 0 and 3; other regular
        // periods count by one.
        const std::int64_t step = first->frequency == Frequency::weekly ? 7 : 1;
        for (const OverlaySeries& s : c.series)
            c.offsets.push_back((s.calendar->first - c.axis.first) / step);
    } else if (c.by_date) {
        // Every date of any series is a position, in order; each value stands at its date's.
        std::vector<DateTime> all;
        for (const OverlaySeries& s : c.series)
            for (std::size_t i = 0; i < s.values.size(); ++i)
                all.push_back(period_start(*s.calendar, static_cast<std::int64_t>(i)));
        // unique drops only neighbouring equals, so the sort comes first; the searches below need
        // the order too.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        c.axis.frequency = Frequency::dates;
        c.axis.dates = std::move(all);
        for (std::size_t k = 0; k < c.series.size(); ++k) {
            std::vector<std::int64_t>& places = c.places[k];
            for (std::size_t i = 0; i < c.series[k].values.size(); ++i) {
                const DateTime d =
                    period_start(*c.series[k].calendar, static_cast<std::int64_t>(i));
                places.push_back(std::lower_bound(c.axis.dates.begin(), c.axis.dates.end(), d) -
                                 c.axis.dates.begin());
            }
            // Keeps one offset for each series, as in the other branches; place_of goes by the
            // places here.
            c.offsets.push_back(places.front());
        }
    } else {
        c.offsets.assign(c.series.size(), 0);
    }
    // One past the furthest last value: 24 values at offset 0 and 20 at offset 6 give 26.
    for (std::size_t k = 0; k < c.series.size(); ++k)
        c.length = std::max(
            c.length, place_of(c, k, static_cast<std::int64_t>(c.series[k].values.size() - 1)) + 1);

    double lo[2] = {0, 0}, hi[2] = {0, 0};
    bool any[2] = {false, false};
    for (std::size_t k = 0; k < c.series.size() && k < 2; ++k)
        bounds_of(c.series[k].values, lo[k], hi[k], any[k]);
    double all_lo = 0, all_hi = 0;
    bool all_any = false;
    for (const OverlaySeries& s : c.series)
        bounds_of(s.values, all_lo, all_hi, all_any);
    if (c.series.size() == 2 && any[0] && any[1]) {
        const double smaller = std::min(hi[0] - lo[0], hi[1] - lo[1]);
        // Ranges 0 to 100 and 1000 to 1005 span 1005 together, over 10 * 5, so they get two
        // scales; 0 to 100 and 0 to 20 span 100, not over 200, and share one. A constant series
        // makes the limit 0, so any spread at all splits the scales.
        c.two_scales = all_hi - all_lo > 10 * smaller;
    }
    if (c.two_scales) {
        c.left_lo = lo[0];
        c.left_hi = hi[0];
        c.right_lo = lo[1];
        c.right_hi = hi[1];
    } else {
        c.left_lo = all_lo;
        c.left_hi = all_hi;
    }
    return c;
}

double contrast_ratio(Colour a, Colour b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<Colour> overlay_colours(Colour background, int count)
{
    std::vector<Colour> readable;
    // Some colour passes on every background: the contrasts with black and with white multiply to
    // 21, so the larger is at least 4.58. The drawing relies on this when it takes colours[k] for
    // each series.
    for (Colour c : candidates)
        if (contrast_ratio(c, background) >= 3)
            readable.push_back(c);
    std::vector<Colour> colours;
    for (int k = 0; k < count && !readable.empty(); ++k)
        colours.push_back(readable[static_cast<std::size_t>(k) % readable.size()]);
    return colours;
}

void draw_overlay_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                        const OverlayChart& chart)
{
    if (chart.empty())
        return;
    const DrawingScope scope(graph_area);
    fill_window(graph_area, settings.background_colour, settings.line_height + 4,
                settings.background_colour);
    draw_text(graph_area, 1, 2,
              c_format("%s: %s", overlay_title, chart.by_date ? "per data" : "per indice"),
              settings.text_colour);
    const Frame f = frame_of(graph_area, settings, chart);
    if (f.h <= 0 || f.plot_width <= 0)
        return;
    const std::vector<Colour> colours =
        overlay_colours(settings.background_colour, static_cast<int>(chart.series.size()));
    for (std::size_t k = 0; k < chart.series.size(); ++k)
        draw_series_line(graph_area, f, chart, k, colours[k]);
    if (settings.scales) {
        draw_value_axis(graph_area, settings, f.left + 1, f.top, f.y0, f.left_ticks);
        if (chart.two_scales)
            draw_right_scale(graph_area, settings, graph_area.width() - f.right - 1, f.top, f.y0,
                             f.right_ticks);
        // A copy, as the settings are const and the axis needs this chart's dates; its calendar
        // points into the chart and is used only during this call.
        ChartSettings axis = settings;
        axis.calendar = chart.by_date ? &chart.axis : nullptr;
        const int axis_y = f.y0 + 2;
        draw_index_axis(
            graph_area, settings, axis_y, f.left + 1, graph_area.width() - f.right - 5,
            series_axis_ticks(axis, f.left, f.plot_width, 0, static_cast<double>(chart.length)));
    }
    // The legend: a stroke of each series' colour and its name, at the top right of the plot.
    std::vector<std::string> names;
    int name_width = 0;
    for (std::size_t k = 0; k < chart.series.size(); ++k) {
        std::string name = chart.series[k].name;
        if (chart.two_scales)
            name += k == 0 ? " (sx)" : " (dx)";
        // Measured with the suffix, which is part of the text drawn.
        name_width = std::max(name_width, label_width(settings, name));
        names.push_back(std::move(name));
    }
    // The names end at the plot's right edge; the strokes stand left of the widest, whose width
    // is known only roughly (capitals are wider than the average character), so with room.
    const int text_right = graph_area.width() - f.right - 6;
    // Half as much again as the measured width: with text_right 500 and a width of 80 the strokes
    // start at 500 - 120 - 16 = 364, and never left of the plot.
    const int x = std::max(f.left + 2, text_right - name_width * 3 / 2 - legend_line);
    const int rows = static_cast<int>(names.size()) * settings.line_height;
    // Clears the lines behind the legend, so it must come after they are drawn.
    graph_area.fill_rectangle(x - 2, f.top + 1, text_right + 2, f.top + 3 + rows,
                              settings.background_colour, settings.background_colour);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const int y = f.top + 2 + static_cast<int>(k) * settings.line_height;
        const int middle = y + settings.line_height / 2;
        draw_line(graph_area, x, middle, x + legend_line - 4, middle, colours[k], 2);
        draw_text(graph_area, text_right, y, names[k], colours[k], true);
    }
}

std::optional<std::int64_t> overlay_position_at(const DrawingSurface& graph_area,
                                                const ChartSettings& settings,
                                                const OverlayChart& chart, int x)
{
    if (chart.empty())
        return std::nullopt;
    const Frame f = frame_of(graph_area, settings, chart);
    if (f.plot_width <= 0 || x < f.left || x >= graph_area.width() - f.right)
        return std::nullopt;
    // x_of turned round: with left 30 and a plot width of 200, x = 95 gives 60 / 200 = 0.3.
    return index_at(f.range, (x - f.left - 5) / static_cast<double>(f.plot_width));
}

double overlay_plot_fraction(const DrawingSurface& graph_area, const ChartSettings& settings,
                             const OverlayChart& chart, int x)
{
    const Frame f = frame_of(graph_area, settings, chart);
    if (f.plot_width <= 0)
        return 0;
    // Not cut to 0 to 1: an x outside the plot gives a fraction below 0 or above 1.
    return (x - f.left - 5) / static_cast<double>(f.plot_width);
}

int overlay_plot_width(const DrawingSurface& graph_area, const ChartSettings& settings,
                       const OverlayChart& chart)
{
    return frame_of(graph_area, settings, chart).plot_width;
}

IndexRange overlay_shown_range(const OverlayChart& chart)
{
    if (chart.zoom.count > 0)
        return clamp_range(chart.zoom, chart.length);
    return whole_range(chart.length);
}

std::string overlay_readout(const OverlayChart& chart, std::int64_t position)
{
    std::string text = chart.by_date ? period_label(chart.axis, position)
                                     : c_format("Indice %lld", static_cast<long long>(position));
    text += ":";
    for (std::size_t k = 0; k < chart.series.size(); ++k) {
        const std::vector<double>& v = chart.series[k].values;
        const std::vector<std::int64_t>& places = chart.places[k];
        std::int64_t i = position - chart.offsets[k];
        if (!places.empty()) {
            const auto at = std::lower_bound(places.begin(), places.end(), position);
            // lower_bound gives the first place not before the position, so it must also match:
            // with places 0, 2, 5, position 2 gives value 1, while position 3 stops at 5 and gives
            // -1, shown as "-".
            i = at != places.end() && *at == position ? at - places.begin() : -1;
        }
        text += k == 0 ? " " : ", ";
        text += chart.series[k].name + " ";
        // Also catches positions before a series' offset, where i is negative, and those past its
        // last value.
        text += i >= 0 && i < static_cast<std::int64_t>(v.size())
                    ? c_format("%.10g", v[static_cast<std::size_t>(i)])
                    : std::string("-");
    }
    return text;
}

} // namespace quilmor
