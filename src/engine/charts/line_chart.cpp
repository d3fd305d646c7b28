// The line chart of a series, its autocorrelation and its spectrum.
#include "charts/line_chart.h"

#include "charts/chart_scales.h"
#include "charts/histogram_chart.h"
#include "charts/primitives.h"
#include "files/c_format.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quilmor {

namespace {

constexpr Colour maroon = palette[3];
constexpr Colour navy = palette[1];
constexpr Colour green = palette[2];
constexpr Colour purple = palette[5];

// The pieces a pass over `count` values of a chart is shared among: one a million values, on at
// most as many threads as the other passes over a series take.
std::size_t pieces_for(std::size_t count)
{
    return pass_parts(count, std::size_t{1} << 20);
}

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

// Builds the polyline through the plotted points as they come, one pixel column at a time,
// shortened without changing a pixel it paints: the points of a run sharing one column (all but
// the last run) are joined by vertical segments that together cover the column from their
// smallest to their largest y, so the run becomes its first point, that smallest y, that
// largest y and its last point. The last run is kept whole, since its last point is not
// painted. A long series has many points per column and never needs a list of them all.
class ColumnPolyline {
  public:
    void add(Point p)
    {
        if (!run_.empty() && run_.front().x != p.x)
            close_run(false);
        run_.push_back(p);
    }

    // A whole column's run at once, known not to be the polyline's last: its first point, its
    // smallest and largest y and its last point, of `count` points in all.
    void add_run(Point first, int low, int high, Point last, int count)
    {
        close_run(false);
        if (count <= 4) {
            // Too short to merge; callers pass such runs point by point.
            return;
        }
        points_.push_back(first);
        points_.push_back({first.x, low});
        points_.push_back({first.x, high});
        points_.push_back(last);
    }

    // The polyline so far, which a value that is not a number or the end of the data ends.
    const std::vector<Point>& finish()
    {
        close_run(true);
        return points_;
    }

    void clear() { points_.clear(); }

  private:
    void close_run(bool last)
    {
        if (run_.empty())
            return;
        if (run_.size() > 4 && !last) {
            int low = run_.front().y;
            int high = low;
            for (const Point& q : run_) {
                low = std::min(low, q.y);
                high = std::max(high, q.y);
            }
            const int x = run_.front().x;
            points_.push_back(run_.front());
            points_.push_back({x, low});
            points_.push_back({x, high});
            points_.push_back(run_.back());
        } else {
            points_.insert(points_.end(), run_.begin(), run_.end());
        }
        run_.clear();
    }

    std::vector<Point> run_;
    std::vector<Point> points_;
};

// The stems of one pixel column share their x and start on the baseline, so together they paint
// what the stem to the column's smallest y and the stem to its largest y paint.
class ColumnStems {
  public:
    ColumnStems(DrawingSurface& surface, int baseline, Colour colour, int width)
        : surface_(surface), baseline_(baseline), colour_(colour), width_(width)
    {
    }
    ~ColumnStems() { close_column(); }

    void add(Point p)
    {
        if (open_ && p.x != x_)
            close_column();
        if (!open_) {
            open_ = true;
            x_ = p.x;
            low_ = high_ = p.y;
            return;
        }
        low_ = std::min(low_, p.y);
        high_ = std::max(high_, p.y);
    }

  private:
    void close_column()
    {
        if (!open_)
            return;
        if (low_ < baseline_)
            draw_line(surface_, x_, baseline_, x_, low_, colour_, width_);
        if (high_ > baseline_)
            draw_line(surface_, x_, baseline_, x_, high_, colour_, width_);
        open_ = false;
    }

    DrawingSurface& surface_;
    int baseline_;
    Colour colour_;
    int width_;
    bool open_ = false;
    int x_ = 0;
    int low_ = 0;
    int high_ = 0;
};

// The colours of a chart's two passes and of its header.
struct ChartColours {
    Colour first;
    Colour second;
    Colour header;
};

// Clears the header strip and answers the colours: the line and text colours, or two successive
// palette colours when rotating (the header then takes the first).
ChartColours start_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                         int& rotation_index)
{
    fill_window(graph_area, settings.background_colour, 15, settings.background_colour);
    ChartColours colours{settings.line_colour, settings.text_colour, settings.text_colour};
    if (settings.rotate_colours) {
        colours.first =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        colours.second =
            palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
        colours.header = colours.first;
    }
    return colours;
}

} // namespace

std::string statistics_header(const SeriesStatistics& statistics)
{
    return c_format("min %8.5e max %8.5e med %8.5e sqm %8.5e", statistics.minimum,
                    statistics.maximum, statistics.mean, statistics.std_dev);
}

void plot_series(DrawingSurface& graph_area, const ChartSettings& settings,
                 std::span<const double> values, int n, Colour line_colour, Colour stem_colour,
                 bool stems, int stem_width, bool correlation_mode, int series_count,
                 bool keep_last)
{
    n = clip_count(values, n);
    const int m = correlation_mode && !keep_last ? n - 1 : n;
    if (m <= 0)
        return;
    const DrawingScope scope(graph_area);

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
        // The values after the seed in pieces on threads: each piece's first smallest and
        // first largest value, joined in order by the same rule (a later equal value, a zero
        // of the other sign, is not taken), which is that of one pass over them.
        const auto rest = static_cast<std::size_t>(m - seed - 1);
        const std::size_t parts = pieces_for(rest);
        constexpr double infinity = std::numeric_limits<double>::infinity();
        std::vector<std::pair<double, double>> piece_bounds(parts, {infinity, -infinity});
        const double* after_seed = values.data() + seed + 1;
        run_pieces(rest, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            double lo = infinity;
            double hi = -infinity;
            for (std::size_t i = begin; i < end; ++i) {
                const double v = after_seed[i];
                if (v < lo)
                    lo = v;
                if (v > hi)
                    hi = v;
            }
            piece_bounds[part] = {lo, hi};
        });
        for (const auto& [lo, hi] : piece_bounds) {
            if (lo < scale.lo)
                scale.lo = lo;
            if (hi > scale.hi)
                scale.hi = hi;
        }
    }
    scale.range = scale.hi - scale.lo;

    const int width = graph_area.width();
    scale.y0 = graph_area.height() - 5;
    scale.h = scale.y0 - (settings.line_height + 5);

    if (correlation_mode)
        draw_correlation_marks(graph_area, settings, scale, series_count);

    int baseline = scale.y0;
    if (scale.lo < 0 && 0 < scale.hi) {
        baseline = to_pixel(scale.y0 + (scale.h * scale.lo) / scale.range);
        draw_line(graph_area, 5, baseline, width - 5, baseline, purple, 0);
    }

    // A value that is not a number (every entry of the autocorrelation and spectrum of a
    // constant series) has no place on the chart: it gets no stem and the polyline breaks
    // around it, where its point would otherwise run off past the top edge through the header.
    const auto x_of = [&](int i) {
        return to_pixel((static_cast<double>(i) / m) * (width - 10) + 5);
    };
    const auto point_of = [&](int i, double v) { return Point{x_of(i), scale.y_of(v)}; };
    const auto value = [&](int i) { return values[static_cast<std::size_t>(i)]; };

    // The plot goes column by column: x never decreases with the index and y never increases
    // with the value (nor decreases, when the plot has no height), so a column's smallest and
    // largest y are those of its largest and smallest value. The end of each column comes from
    // the inverse of x, set right by the exact x on either side.
    const auto column_end = [&](int begin) {
        const int x = x_of(begin);
        if (width - 10 <= 0)
            return m;
        const double exact = (x + 1 - 5) / static_cast<double>(width - 10) * m;
        int end =
            static_cast<int>(std::min<double>(std::max<double>(std::ceil(exact), begin + 1), m));
        while (end > begin + 1 && x_of(end - 1) != x)
            --end;
        while (end < m && x_of(end) == x)
            ++end;
        return end;
    };
    struct Extremes {
        double lo = 0;
        double hi = 0;
        bool any = false;
        bool gap = false; // a value that is not a number
    };
    const auto extremes = [&](int begin, int end) {
        Extremes e;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (int i = begin; i < end; ++i) {
            const double v = value(i);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
            e.gap |= v != v;
        }
        e.lo = lo;
        e.hi = hi;
        e.any = lo <= hi;
        return e;
    };
    const auto y_range = [&](const Extremes& e, int& low, int& high) {
        const int a = scale.y_of(e.hi);
        const int b = scale.y_of(e.lo);
        low = std::min(a, b);
        high = std::max(a, b);
    };
    // The columns in order, then their extremes, pieces of columns on threads for a long
    // series: each column's are its own, whichever thread finds them.
    struct Column {
        int begin = 0;
        int end = 0;
        Extremes extremes;
    };
    std::vector<Column> columns;
    for (int begin = first; begin < m;) {
        const int end = column_end(begin);
        columns.push_back({begin, end, {}});
        begin = end;
    }
    run_pieces(columns.size(),
               std::min(pieces_for(static_cast<std::size_t>(m - first)),
                        std::max<std::size_t>(columns.size(), 1)),
               [&](std::size_t, std::size_t begin, std::size_t end) {
                   for (std::size_t c = begin; c < end; ++c)
                       columns[c].extremes = extremes(columns[c].begin, columns[c].end);
               });

    if (stems) {
        draw_line(graph_area, 5, baseline, width - 5, baseline, stem_colour, stem_width);
        ColumnStems stems_drawn(graph_area, baseline, stem_colour, stem_width);
        for (const Column& column : columns) {
            const Extremes& e = column.extremes;
            if (e.any) {
                int low = 0;
                int high = 0;
                y_range(e, low, high);
                const int x = x_of(column.begin);
                stems_drawn.add({x, low});
                stems_drawn.add({x, high});
            }
        }
        return;
    }
    ColumnPolyline polyline;
    const auto draw_polyline_so_far = [&] {
        const std::vector<Point>& points = polyline.finish();
        if (!points.empty())
            graph_area.draw_polyline(points.data(), points.size(), line_colour, 0);
        polyline.clear();
    };
    for (const Column& column : columns) {
        const int begin = column.begin;
        const int end = column.end;
        const Extremes& e = column.extremes;
        // A run merges unless it is short, holds a gap or ends its polyline (the data ends or
        // a gap follows): those go point by point.
        const bool ends_polyline = end == m || std::isnan(value(end));
        if (!e.gap && !ends_polyline && end - begin > 4) {
            int low = 0;
            int high = 0;
            y_range(e, low, high);
            polyline.add_run(point_of(begin, value(begin)), low, high,
                             point_of(end - 1, value(end - 1)), end - begin);
        } else {
            for (int i = begin; i < end; ++i) {
                const double v = value(i);
                if (std::isnan(v))
                    draw_polyline_so_far();
                else
                    polyline.add(point_of(i, v));
            }
        }
    }
    draw_polyline_so_far();
}

void draw_chart(DrawingSurface& graph_area, const ChartSettings& settings, int& rotation_index,
                std::span<const double> values, int n, bool two_pass, std::string_view title,
                const SeriesStatistics& statistics, int series_count, ClassCounts& class_counts)
{
    if (n <= 0)
        return;
    const DrawingScope scope(graph_area);
    if (settings.scales) {
        draw_chart_with_scales(graph_area, settings, rotation_index, values, n, two_pass, title,
                               statistics, series_count, class_counts, {});
        return;
    }
    const ChartColours colours = start_chart(graph_area, settings, rotation_index);
    const Colour first_colour = colours.first;
    const Colour second_colour = colours.second;
    const Colour header_colour = colours.header;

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
    const bool partial = title == partial_autocorrelation_title;
    const bool correlation_mode = partial || title == autocorrelation_title;
    plot_series(graph_area, settings, values, n, first_colour, first_colour, true, 1,
                correlation_mode, series_count, partial);
    plot_series(graph_area, settings, values, n, second_colour, second_colour, false, 0,
                correlation_mode, series_count, partial);
}

void draw_histogram_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                          int& rotation_index, const HistogramSummary& summary,
                          ClassCounts& class_counts)
{
    if (settings.scales)
        return;
    const DrawingScope scope(graph_area);
    const ChartColours colours = start_chart(graph_area, settings, rotation_index);
    draw_text(graph_area, 1, 2, histogram_title, colours.header);
    draw_histogram(graph_area, settings, summary, colours.second, class_counts);
}

} // namespace quilmor
