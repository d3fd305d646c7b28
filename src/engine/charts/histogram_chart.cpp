// The histogram chart and its class counts.
#include "charts/histogram_chart.h"

#include "analysis/statistics.h"

#include "charts/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quilmor {

namespace {

constexpr Colour navy = palette[1];

} // namespace

void count_classes(std::span<const double> values, double lo, double hi, int n,
                   ClassCounts& class_counts)
{
    n = clip_count(values, n);
    const double d = std::fabs(hi - lo) / histogram_class_count;
    class_counts.fill(0);
    // The upper bounds lo + (j + 1) d of the classes, which never decrease with j: a value's
    // class is the number of bounds below it, and one above the last bound (or a value that
    // is not a number) is in none.
    std::array<double, histogram_class_count> bounds{};
    for (int j = 0; j < histogram_class_count; ++j)
        bounds[static_cast<std::size_t>(j)] = lo + (j + 1) * d;
    const double last = bounds[histogram_class_count - 1];
    constexpr int top = histogram_class_count - 1;
    // With a class width that divides, (v - lo) / d guesses the class and the bounds themselves
    // then move the guess to the count of bounds below v, which the bounds' order makes exact
    // from any start: a step or two instead of twelve comparisons.
    const bool guess = d > 0 && std::isfinite(d) && std::isfinite(lo);
    for (int i = 0; i < n; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        if (!(v <= last))
            continue;
        int j = 0;
        if (guess) {
            const double e = (v - lo) / d;
            j = e < 1 ? 0 : e >= top ? top : static_cast<int>(e);
            while (j > 0 && !(v > bounds[static_cast<std::size_t>(j - 1)]))
                --j;
            while (j < top && v > bounds[static_cast<std::size_t>(j)])
                ++j;
        } else {
            for (int k = 0; k < top; ++k)
                j += v > bounds[static_cast<std::size_t>(k)];
        }
        ++class_counts[static_cast<std::size_t>(j)];
    }
}

HistogramSummary summarize_histogram(std::span<const double> values, int n)
{
    HistogramSummary summary;
    n = clip_count(values, n);
    if (n <= 0)
        return summary;
    summary.n = n;
    // The minimum, maximum and mean of the statistics to the bit, without their pass for the
    // deviations.
    summary.location = locate_series(values.data(), n);
    count_classes(values, summary.location.minimum, summary.location.maximum, n, summary.counts);
    return summary;
}

void draw_histogram(DrawingSurface& graph_area, const ChartSettings& settings,
                    const HistogramSummary& summary, Colour colour, ClassCounts& class_counts)
{
    const int n = summary.n;
    if (n <= 0)
        return;
    const int width = graph_area.width();
    const int y0 = graph_area.height() - 5;
    const int plot_width = width - 10;
    const int h = y0 - (settings.line_height + 5);
    const int b = h / histogram_class_count;

    const SeriesLocation& s = summary.location;
    const double lo = s.minimum;
    const double mean = s.mean;
    const double range = s.maximum - s.minimum;
    class_counts = summary.counts;

    for (int k = 0; k < histogram_class_count; ++k) {
        // 64-bit products: a long series times a wide area does not fit in 32 bits.
        const auto right = static_cast<int>(static_cast<std::int64_t>(plot_width) *
                                                class_counts[static_cast<std::size_t>(k)] / n +
                                            5);
        graph_area.pattern_rectangle(5, y0 - ((k + 1) * b + 5), right, y0 - (k * b + 5), colour,
                                     histogram_pattern, palette[0], palette[15]);
    }

    const int mean_y =
        range == 0 ? to_pixel(y0 - h * 0.5) : to_pixel(y0 - (h * (mean - lo)) / range);
    draw_line(graph_area, 5, mean_y, plot_width - 5, mean_y, navy, 0);
    draw_line(graph_area, 4, settings.line_height + 1, 4, y0, navy, 3);
}

void draw_histogram(DrawingSurface& graph_area, const ChartSettings& settings,
                    std::span<const double> values, int n, Colour colour, ClassCounts& class_counts)
{
    draw_histogram(graph_area, settings, summarize_histogram(values, n), colour, class_counts);
}

} // namespace quilmor
