// The zoomed line chart, drawn column by column from the min/max pyramid.
#include "charts/range_chart.h"

#include "charts/chart_scales.h"
#include "charts/line_chart.h"
#include "charts/plot_viewport.h"
#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quilmor {

namespace {

constexpr Colour purple = palette[5];

// The colours of a chart's polyline and of its header text.
struct ChartColours {
    Colour line;
    Colour header;
};

// Clears the header strip and answers the colours: the settings', or, when rotating, the colour
// of the first of `steps` palette steps for both.
ChartColours start_header(DrawingSurface& graph_area, const ChartSettings& settings,
                          int& rotation_index, int steps)
{
    fill_window(graph_area, settings.background_colour, 15, settings.background_colour);
    if (!settings.rotate_colours)
        return {settings.line_colour, settings.text_colour};
    const Colour colour =
        palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
    for (int step = 1; step < steps; ++step)
        next_palette_index(graph_area, rotation_index);
    return {colour, colour};
}

// The zero line and the polyline of values[range.first .. range.first + range.count - 1] in
// `line_colour`, column by column from the pyramid, between `bounds` (not empty): the plot of
// draw_range_chart below its header.
void plot_range(DrawingSurface& graph_area, const ChartSettings& settings,
                std::span<const double> values, const MinMaxPyramid& pyramid,
                const IndexRange& range, const ValueBounds& bounds, Colour line_colour)
{
    const double lo = bounds.minimum;
    const double range_of_values = bounds.maximum - bounds.minimum;
    const int width = graph_area.width();
    const int y0 = graph_area.height() - 5;
    const int h = y0 - (settings.line_height + 5);
    const auto y_of = [&](double v) {
        if (range_of_values == 0)
            return to_pixel(y0 - h * 0.5);
        return to_pixel(y0 - ((v - lo) * h) / range_of_values);
    };

    if (lo < 0 && 0 < bounds.maximum) {
        const int zero = to_pixel(y0 + (h * lo) / range_of_values);
        draw_line(graph_area, 5, zero, width - 5, zero, purple, 0);
    }

    const std::vector<ColumnSpan> columns =
        column_spans(values, pyramid, static_cast<std::size_t>(range.first),
                     static_cast<std::size_t>(range.count), 5, width - 10);
    std::vector<Point> run;
    run.reserve(columns.size() * 4);
    // A point repeated adds no segment; it is left out so no surface draws it as a dot.
    const auto add = [&](Point p) {
        if (run.empty() || run.back().x != p.x || run.back().y != p.y)
            run.push_back(p);
    };
    const auto flush = [&] {
        if (!run.empty())
            graph_area.draw_polyline(run.data(), run.size(), line_colour, 0);
        run.clear();
    };
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const ColumnSpan& c = columns[k];
        if (c.bounds.empty) {
            flush();
            continue;
        }
        const double first = values[c.first_index];
        const double last = values[c.last_index];
        if (c.first_index == c.last_index) {
            add({c.x, y_of(first)});
            continue;
        }
        // The last column of a run ends the polyline, whose end point is not painted: its
        // extremes are those reached before the last value, so the last value's pixel is painted
        // only where the full polyline paints it.
        const bool ends_run = k + 1 == columns.size() || columns[k + 1].bounds.empty ||
                              std::isnan(values[columns[k + 1].first_index]);
        const ValueBounds extremes =
            ends_run ? pyramid.bounds(values, c.first_index, c.last_index) : c.bounds;
        // A break inside the column (a value that is not a number) is not shown at this scale.
        if (!std::isnan(first))
            add({c.x, y_of(first)});
        if (!extremes.empty) {
            add({c.x, y_of(extremes.minimum)});
            add({c.x, y_of(extremes.maximum)});
        }
        if (!std::isnan(last))
            add({c.x, y_of(last)});
    }
    // The polyline leaves its last point unpainted, as the full chart's does.
    flush();
}

} // namespace

std::string range_header(const IndexRange& range, std::int64_t total)
{
    return c_format("Indici %lld-%lld di %lld", static_cast<long long>(range.first),
                    static_cast<long long>(range.first + range.count - 1),
                    static_cast<long long>(total));
}

ValueBounds range_bounds(std::span<const double> values, const MinMaxPyramid& pyramid,
                         const IndexRange& range)
{
    if (range.first < 0 || range.count <= 0)
        return {};
    const auto first = static_cast<std::size_t>(range.first);
    return pyramid.bounds(values, first, first + static_cast<std::size_t>(range.count));
}

void draw_range_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                      int& rotation_index, std::span<const double> values,
                      const MinMaxPyramid& pyramid, const IndexRange& range)
{
    const auto total = static_cast<std::int64_t>(std::min(values.size(), pyramid.size()));
    if (range.count <= 0 || range.first < 0 || range.first + range.count > total)
        return;
    const ChartColours colours = start_header(graph_area, settings, rotation_index, 1);
    draw_text(graph_area, 1, 2, range_header(range, total), colours.header);

    const ValueBounds bounds = range_bounds(values, pyramid, range);
    if (bounds.empty)
        return;
    plot_range(graph_area, settings, values, pyramid, range, bounds, colours.line);
}

void draw_range_chart_with_scales(DrawingSurface& graph_area, const ChartSettings& settings,
                                  int& rotation_index, std::span<const double> values,
                                  const MinMaxPyramid& pyramid, const IndexRange& range)
{
    const ValueBounds bounds = range_bounds(values, pyramid, range);
    const double lo = bounds.empty ? 0 : bounds.minimum;
    const double hi = bounds.empty ? 0 : bounds.maximum;
    const PlotInsets insets = series_scale_insets(graph_area, settings, lo, hi);
    PlotViewport plot(graph_area, insets, chart_header_rows(settings));
    draw_range_chart(plot, settings, rotation_index, values, pyramid, range);
    if (!bounds.empty)
        draw_series_scales(graph_area, settings, insets, lo, hi, static_cast<double>(range.first),
                           static_cast<double>(range.count));
}

bool draws_series_from_columns(const ChartSettings& settings, std::span<const double> values,
                               const MinMaxPyramid& pyramid)
{
    if (settings.scales || values.size() < series_columns_from || pyramid.size() != values.size() ||
        !pyramid.numbers_only())
        return false;
    const ValueBounds bounds = pyramid.bounds(values, 0, values.size());
    return !bounds.empty && std::isfinite(bounds.minimum) && std::isfinite(bounds.maximum);
}

void draw_series_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                       int& rotation_index, std::span<const double> values,
                       const MinMaxPyramid& pyramid, const SeriesStatistics& statistics,
                       ClassCounts& class_counts)
{
    const int n = static_cast<int>(values.size());
    if (!draws_series_from_columns(settings, values, pyramid)) {
        draw_chart(graph_area, settings, rotation_index, values, n, false, statistics_title,
                   statistics, n, class_counts);
        return;
    }
    // As draw_chart: the header strip, the colours (two palette steps when rotating), the
    // statistics header, then the plot.
    const DrawingScope scope(graph_area);
    const ChartColours colours = start_header(graph_area, settings, rotation_index, 2);
    draw_text(graph_area, 1, 2, statistics_header(statistics), colours.header);
    const IndexRange whole = whole_range(n);
    plot_range(graph_area, settings, values, pyramid, whole,
               pyramid.bounds(values, 0, values.size()), colours.line);
}

void draw_spectrum_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                         int& rotation_index, std::span<const double> values,
                         const MinMaxPyramid& pyramid, const SeriesStatistics& statistics,
                         int series_count, ClassCounts& class_counts)
{
    const int n = static_cast<int>(values.size());
    if (!draws_series_from_columns(settings, values, pyramid)) {
        draw_chart(graph_area, settings, rotation_index, values, n, true, spectrum_title,
                   statistics, series_count, class_counts);
        return;
    }
    // As draw_chart: the header strip, the colours of the two passes, the title.
    const DrawingScope scope(graph_area);
    fill_window(graph_area, settings.background_colour, 15, settings.background_colour);
    Colour stem_colour = settings.line_colour;
    Colour line_colour = settings.text_colour;
    Colour header_colour = settings.text_colour;
    if (settings.rotate_colours) {
        stem_colour =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        line_colour =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        header_colour = stem_colour;
    }
    draw_text(graph_area, 1, 2, spectrum_title, header_colour);

    // The stems' pass, as plot_series draws it: the zero line, the baseline, then in each
    // column the stems to its smallest and largest y, which cover those of all its values.
    const ValueBounds bounds = pyramid.bounds(values, 0, values.size());
    const double lo = bounds.minimum;
    const double range_of_values = bounds.maximum - bounds.minimum;
    const int width = graph_area.width();
    const int y0 = graph_area.height() - 5;
    const int h = y0 - (settings.line_height + 5);
    const auto y_of = [&](double v) {
        if (range_of_values == 0)
            return to_pixel(y0 - h * 0.5);
        return to_pixel(y0 - ((v - lo) * h) / range_of_values);
    };
    int baseline = y0;
    if (lo < 0 && 0 < bounds.maximum) {
        baseline = to_pixel(y0 + (h * lo) / range_of_values);
        draw_line(graph_area, 5, baseline, width - 5, baseline, purple, 0);
    }
    draw_line(graph_area, 5, baseline, width - 5, baseline, stem_colour, 1);
    for (const ColumnSpan& c : column_spans(values, pyramid, 0, values.size(), 5, width - 10)) {
        if (c.bounds.empty)
            continue;
        const int a = y_of(c.bounds.maximum);
        const int b = y_of(c.bounds.minimum);
        const int low = std::min(a, b);
        const int high = std::max(a, b);
        if (low < baseline)
            draw_line(graph_area, c.x, baseline, c.x, low, stem_colour, 1);
        if (high > baseline)
            draw_line(graph_area, c.x, baseline, c.x, high, stem_colour, 1);
    }

    // The polyline's pass, which draws the zero line again under it.
    plot_range(graph_area, settings, values, pyramid, whole_range(n), bounds, line_colour);
}

} // namespace quilmor
