// The line chart of a series, its autocorrelation and its spectrum.
#include "charts/line_chart.h"

#include "charts/chart_scales.h"
#include "charts/histogram_chart.h"
#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

namespace quilmor {

namespace {

constexpr Colour maroon = palette[3];
constexpr Colour navy = palette[1];
constexpr Colour green = palette[2];
constexpr Colour purple = palette[5];

// The vertical scale of one plot: value lo at y0, value hi at y0 - h.
struct VerticalScale {
    double lo = 0;
    double hi = 0;
    double range = 0;
    int y0 = 0;
    int h = 0;

    int y_of(double v) const
    {
        if (range == 0)
            return to_pixel(y0 - h * 0.5);
        return to_pixel(y0 - ((v - lo) * h) / range);
    }
};

void draw_correlation_marks(DrawingSurface& surface, const ChartSettings& settings,
                            const VerticalScale& scale, int series_count)
{
    const int width = surface.width();
    const int label_x = width - settings.char_width - 15;

    const int plus_one = to_pixel(scale.y0 - ((1 - scale.lo) * scale.h) / scale.range);
    draw_line(surface, 5, plus_one, width - 5, plus_one, maroon, 0);
    draw_text(surface, label_x, plus_one + 1, "+1", navy);

    const int minus_one = to_pixel(scale.y0 - ((-1 - scale.lo) * scale.h) / scale.range);
    draw_line(surface, 5, minus_one, width - 5, minus_one, maroon, 0);
    draw_text(surface, label_x, minus_one - settings.line_height, "-1", navy);

    if (series_count > 0) {
        const double zero_y = scale.y0 + (scale.h * scale.lo) / scale.range;
        const double band = scale.h / std::sqrt(static_cast<double>(series_count));
        const int above = to_pixel(zero_y - band);
        const int below = to_pixel(zero_y + band);
        draw_line(surface, 5, above, width - 5, above, green, 0);
        draw_line(surface, 5, below, width - 5, below, green, 0);
    }

    for (int k = 0; k <= 40; k += 10) {
        const int x = to_pixel((k / 40.0) * (width - 10) + 5);
        draw_line(surface, x, settings.line_height + 5, x, scale.y0, maroon, 0);
    }
}

// Shortens a polyline whose x never decreases without changing a pixel it paints: the points of
// a run sharing one column (all but the last run) are joined by vertical segments that together
// cover the column from their smallest to their largest y, so the run becomes its first point,
// that smallest y, that largest y and its last point. A long series has many points per column.
std::size_t merge_column_runs(Point* points, std::size_t count)
{
    std::size_t out = 0;
    std::size_t start = 0;
    while (start < count) {
        std::size_t end = start + 1;
        int low = points[start].y;
        int high = points[start].y;
        while (end < count && points[end].x == points[start].x) {
            low = std::min(low, points[end].y);
            high = std::max(high, points[end].y);
            ++end;
        }
        const Point first = points[start];
        const Point last = points[end - 1];
        if (end - start > 4 && end < count) {
            points[out++] = first;
            points[out++] = {first.x, low};
            points[out++] = {first.x, high};
            points[out++] = last;
        } else {
            for (std::size_t i = start; i < end; ++i)
                points[out++] = points[i];
        }
        start = end;
    }
    return out;
}

} // namespace

std::string statistics_header(const SeriesStatistics& statistics)
{
    return c_format("min %8.5e max %8.5e med %8.5e sqm %8.5e", statistics.minimum,
                    statistics.maximum, statistics.mean, statistics.std_dev);
}

void plot_series(DrawingSurface& graph_area, const ChartSettings& settings,
                 std::span<const double> values, int n, Colour line_colour, Colour stem_colour,
                 bool stems, int stem_width, bool correlation_mode, int series_count)
{
    n = clip_count(values, n);
    const int m = correlation_mode ? n - 1 : n;
    if (m <= 0)
        return;

    VerticalScale scale;
    int first = 0;
    if (correlation_mode) {
        if (m <= 1)
            return;
        scale.lo = -1;
        scale.hi = 1;
        first = 1;
    } else {
        // The scale is that of the values that are numbers (all of them, normally).
        int seed = 0;
        while (seed + 1 < m && std::isnan(values[static_cast<std::size_t>(seed)]))
            ++seed;
        scale.lo = scale.hi = values[static_cast<std::size_t>(seed)];
        for (int i = seed + 1; i < m; ++i) {
            const double v = values[static_cast<std::size_t>(i)];
            if (v < scale.lo)
                scale.lo = v;
            if (v > scale.hi)
                scale.hi = v;
        }
    }
    scale.range = scale.hi - scale.lo;

    const int width = graph_area.width();
    scale.y0 = graph_area.height() - 5;
    scale.h = scale.y0 - (settings.line_height + 5);

    if (correlation_mode)
        draw_correlation_marks(graph_area, settings, scale, series_count);

    // A value that is not a number (every entry of the autocorrelation and spectrum of a
    // constant series) has no place on the chart: it gets no stem and the polyline breaks
    // around it, where its point would otherwise run off past the top edge through the header.
    const std::size_t count = static_cast<std::size_t>(m - first);
    std::unique_ptr<Point[]> points(new (std::nothrow) Point[count]);
    std::unique_ptr<bool[]> present(new (std::nothrow) bool[count]);
    if (!points || !present)
        return;
    for (int i = first; i < m; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - first);
        const double v = values[static_cast<std::size_t>(i)];
        points[at] = {to_pixel((static_cast<double>(i) / m) * (width - 10) + 5), scale.y_of(v)};
        present[at] = !std::isnan(v);
    }

    int baseline = scale.y0;
    if (scale.lo < 0 && 0 < scale.hi) {
        baseline = to_pixel(scale.y0 + (scale.h * scale.lo) / scale.range);
        draw_line(graph_area, 5, baseline, width - 5, baseline, purple, 0);
    }

    if (stems) {
        draw_line(graph_area, 5, baseline, width - 5, baseline, stem_colour, stem_width);
        for (std::size_t i = 0; i < count; ++i)
            if (present[i])
                draw_line(graph_area, points[i].x, baseline, points[i].x, points[i].y, stem_colour,
                          stem_width);
    } else {
        std::size_t start = 0;
        while (start < count) {
            while (start < count && !present[start])
                ++start;
            std::size_t end = start;
            while (end < count && present[end])
                ++end;
            Point* run = points.get() + start;
            graph_area.draw_polyline(run, merge_column_runs(run, end - start), line_colour, 0);
            start = end;
        }
    }
}

void draw_chart(DrawingSurface& graph_area, const ChartSettings& settings, int& rotation_index,
                std::span<const double> values, int n, bool two_pass, std::string_view title,
                const SeriesStatistics& statistics, int series_count, ClassCounts& class_counts)
{
    if (n <= 0)
        return;
    if (settings.scales) {
        draw_chart_with_scales(graph_area, settings, rotation_index, values, n, two_pass, title,
                               statistics, series_count, class_counts, {});
        return;
    }
    fill_window(graph_area, settings.background_colour, 15, settings.background_colour);

    Colour first_colour = settings.line_colour;
    Colour second_colour = settings.text_colour;
    Colour header_colour = settings.text_colour;
    if (settings.rotate_colours) {
        first_colour =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        second_colour =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        header_colour = first_colour;
    }

    if (title == statistics_title)
        draw_text(graph_area, 1, 2, statistics_header(statistics), header_colour);
    else
        draw_text(graph_area, 1, 2, title, header_colour);

    if (title == histogram_title) {
        draw_histogram(graph_area, settings, values, series_count, second_colour, class_counts);
        return;
    }
    if (!two_pass) {
        plot_series(graph_area, settings, values, n, first_colour, first_colour, false, 0, false,
                    series_count);
        return;
    }
    const bool correlation_mode = title == autocorrelation_title;
    plot_series(graph_area, settings, values, n, first_colour, first_colour, true, 1,
                correlation_mode, series_count);
    plot_series(graph_area, settings, values, n, second_colour, second_colour, false, 0,
                correlation_mode, series_count);
}

} // namespace quilmor
