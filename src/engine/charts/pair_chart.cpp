// The XY chart, the correlogram and the cross-correlation chart.
#include "charts/pair_chart.h"

#include "analysis/statistics.h"
#include "charts/chart_scales.h"
#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quilmor {

namespace {

constexpr Colour red = palette[11];
constexpr Colour blue = palette[9];
constexpr Colour lime = palette[10];
constexpr Colour grey = palette[8];

// The statistics of the first n values of a sequence, as the current series' are computed.
SeriesStatistics statistics_of(std::span<const double> v, std::size_t n)
{
    return compute_statistics(v.data(), static_cast<int>(n));
}

Colour rotated_or(const DrawingSurface& graph_area, int& rotation_index, bool rotate,
                  Colour otherwise)
{
    if (!rotate)
        return otherwise;
    return palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
}

Colour rotated(const DrawingSurface& graph_area, int& rotation_index)
{
    return palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
}

void draw_square_plot(DrawingSurface& surface, const ChartSettings& settings, int& rotation_index,
                      const PairChartData& data, std::size_t n, bool lagged, int bottom, int side)
{
    const int L = settings.line_height;
    fill_window(surface, settings.background_colour, 16, settings.background_colour);
    const Colour colour =
        rotated_or(surface, rotation_index, settings.rotate_colours, settings.line_colour);

    const int top = bottom - side;
    const int right = side + 5;
    draw_line(surface, 5, bottom, right, bottom, red, 0);
    draw_line(surface, 5, bottom, 5, top, red, 0);
    draw_line(surface, 5, top, right, top, red, 0);
    draw_line(surface, right, top, right, bottom, red, 0);

    // With one point there is no scale: the frame and the texts only.
    const bool scaled = n > 1;
    SeriesStatistics sx, sy;
    if (scaled) {
        sx = statistics_of(data.x, n);
        sy = statistics_of(data.y, n);
    }
    // A constant side has no scale: its points and its mean line lie on its middle.
    const auto x_of = [&](double v) {
        return sx.range == 0 ? to_pixel(5 + side * 0.5)
                             : to_pixel(((v - sx.minimum) * side) / sx.range + 5);
    };
    const auto y_of = [&](double v) {
        return sy.range == 0 ? to_pixel(bottom - side * 0.5)
                             : to_pixel(bottom - ((v - sy.minimum) * side) / sy.range);
    };
    if (scaled) {
        if (sx.minimum < 0 && 0 < sx.maximum) {
            const int x = to_pixel(5 - (side * sx.minimum) / sx.range);
            draw_line(surface, x, top, x, bottom, blue, 0);
        }
        if (sy.minimum < 0 && 0 < sy.maximum) {
            const int y = to_pixel(bottom + (side * sy.minimum) / sy.range);
            draw_line(surface, 5, y, right, y, blue, 0);
        }
        const int mean_x = sx.range == 0 ? x_of(sx.mean)
                                         : to_pixel(5 + ((sx.mean - sx.minimum) * side) / sx.range);
        draw_line(surface, mean_x, top, mean_x, bottom, lime, 0);
        const int mean_y = sy.range == 0
                               ? y_of(sy.mean)
                               : to_pixel(bottom - ((sy.mean - sy.minimum) * side) / sy.range);
        draw_line(surface, 5, mean_y, right, mean_y, lime, 0);
    }

    draw_text(surface, 2, 2, lagged ? "Correlogramma" : "GraficoXY", colour);
    draw_text(surface, side, 2, data.y_label, colour);
    draw_text(surface, 5, L + 5 + side, data.x_label, colour);

    if (scaled)
        for (std::size_t i = 0; i + 1 < n; ++i)
            draw_line(surface, x_of(data.x[i]), y_of(data.y[i]), x_of(data.x[i + 1]),
                      y_of(data.y[i + 1]), colour, 0);
}

void draw_bars(DrawingSurface& surface, const std::vector<double>& r, int bottom, int side,
               int width, int sign, Colour colour)
{
    const int centre = width / 2 + 5;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const int x = centre + sign * ((width * static_cast<int>(i)) / 80);
        draw_line(surface, x, bottom - side / 2, x, to_pixel(bottom - (r[i] + 1) * side * 0.5),
                  colour, 1);
    }
}

void draw_cross_correlation(DrawingSurface& surface, const ChartSettings& settings,
                            int& rotation_index, const PairChartData& data, std::size_t n,
                            int bottom, int side, int width)
{
    const int L = settings.line_height;
    const int lags = n <= 39 ? static_cast<int>(n) : 40;
    const std::span<const double> x(data.x.data(), n);
    const std::span<const double> y(data.y.data(), n);

    const Colour left_colour =
        rotated_or(surface, rotation_index, settings.rotate_colours, settings.line_colour);
    draw_text(surface, 10, L + 5 + side, c_format("%s[t]<-[t-i]", data.y_label.c_str()),
              left_colour);
    draw_bars(surface, cross_correlation_coefficients(x, y, lags), bottom, side, width, -1,
              left_colour);

    const Colour right_colour = rotated(surface, rotation_index);
    draw_bars(surface, cross_correlation_coefficients(y, x, lags), bottom, side, width, +1,
              right_colour);
    draw_text(surface, width - 97, L + 5 + side, c_format("[t-i]->%s[t]", data.x_label.c_str()),
              right_colour);

    const Colour title_colour = rotated(surface, rotation_index);
    draw_text(surface, 2, 2, "Correlazione incrociata", title_colour);
    draw_text(surface, width / 2 + 3, bottom + 2, "0", title_colour);

    const int middle = bottom - side / 2;
    const double band = side / std::sqrt(static_cast<double>(n));
    const int below = to_pixel(middle + band);
    const int above = to_pixel(middle - band);
    draw_line(surface, 5, below, width + 5, below, grey, 0);
    draw_line(surface, 5, above, width + 5, above, grey, 0);

    const int centre = width / 2 + 5;
    draw_line(surface, centre, bottom, centre, bottom - side, red, 0);
    draw_line(surface, 5, middle, width + 5, middle, red, 0);
    draw_line(surface, 5, bottom, width + 5, bottom, red, 0);
    draw_line(surface, 5, bottom - side, width + 5, bottom - side, red, 0);

    const int label_x = width - settings.char_width - 8;
    draw_text(surface, label_x, bottom - side + 1, "+1", blue);
    draw_text(surface, label_x, bottom - L, "-1", blue);
}

} // namespace

bool make_correlogram_data(std::span<const double> values, int series_count, std::string_view name,
                           PairChartData& data)
{
    const std::size_t count =
        std::min(values.size(), static_cast<std::size_t>(std::max(series_count, 0)));
    if (count <= 2)
        return false;
    data.x.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count - 1));
    data.y.assign(values.begin() + 1, values.begin() + static_cast<std::ptrdiff_t>(count));
    data.x_label = std::string(name) + "[t-1]";
    data.y_label = std::string(name) + "[t]";
    return true;
}

std::vector<double> cross_correlation_coefficients(std::span<const double> x,
                                                   std::span<const double> y, int lags)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2 || lags <= 0)
        return {};
    const SeriesStatistics sx = statistics_of(x, n);
    const SeriesStatistics sy = statistics_of(y, n);
    const double product = sx.sum_sq_dev * sy.sum_sq_dev;
    if (!(product > 0))
        return {};
    const double norm = std::sqrt(product);
    std::vector<double> r(std::min(static_cast<std::size_t>(lags), n));
    for (std::size_t i = 0; i < r.size(); ++i) {
        double sum = 0;
        for (std::size_t j = n - 1;; --j) {
            sum += (x[j] - sx.mean) * (y[j - i] - sy.mean);
            if (j == i)
                break;
        }
        r[i] = sum / norm;
    }
    return r;
}

void draw_pair_chart(DrawingSurface& graph_area, const ChartSettings& settings, int& rotation_index,
                     const PairChartData& data, bool lagged, bool cross)
{
    const std::size_t n = std::min(data.x.size(), data.y.size());
    if (n == 0)
        return;
    if (settings.scales) {
        draw_pair_chart_with_scales(graph_area, settings, rotation_index, data, lagged, cross);
        return;
    }
    const int L = settings.line_height;
    const int width = graph_area.width();
    int bottom = graph_area.height() - L - 5;
    int side = bottom - (L + 5);

    if (cross) {
        if (n > 2)
            draw_cross_correlation(graph_area, settings, rotation_index, data, n, bottom, side,
                                   width - 10);
        return;
    }
    if (!(width - 10 > bottom)) {
        bottom = width - 10;
        side = bottom - (L + 5);
    }
    draw_square_plot(graph_area, settings, rotation_index, data, n, lagged, bottom, side);
}

} // namespace quilmor
