// The radial chart.
#include "charts/radial_chart.h"

#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quilmor {

void draw_radial_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                       int& rotation_index, std::span<const double> values, int count, int period,
                       const SeriesStatistics& statistics)
{
    if (period < 1)
        return;
    const DrawingScope scope(graph_area);
    count = static_cast<int>(std::min(values.size(), static_cast<std::size_t>(std::max(count, 0))));
    const double step = std::atan(1.0) * 8 / period;
    const int width = graph_area.width();
    const int height = graph_area.height();
    const int radius = (std::min(width, height) - 2 * settings.line_height) / 2;
    const int xc = width / 2;
    const int yc = height / 2;

    Colour colour = settings.line_colour;
    if (settings.rotate_colours)
        colour = palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];

    for (int k = 0; k < period; ++k) {
        const double a = k * step;
        draw_line(graph_area, to_pixel(std::cos(a) * radius + xc),
                  to_pixel(yc - std::sin(a) * radius), xc, yc, settings.text_colour, 0);
    }

    // The sines and cosines of the period's angles, each computed as the point would compute it.
    constexpr int table_limit = 1 << 16;
    std::vector<double> cosines;
    std::vector<double> sines;
    if (period <= table_limit) {
        cosines.resize(static_cast<std::size_t>(period));
        sines.resize(static_cast<std::size_t>(period));
        for (int k = 0; k < period; ++k) {
            const double a = k * step;
            cosines[static_cast<std::size_t>(k)] = std::cos(a);
            sines[static_cast<std::size_t>(k)] = std::sin(a);
        }
    }
    const auto point_of = [&](int j) {
        const double v = values[static_cast<std::size_t>(j)];
        const double r = statistics.range == 0
                             ? radius * 0.5
                             : ((v - statistics.minimum) / statistics.range) * radius;
        const int k = j % period;
        double c = 0;
        double s = 0;
        if (period <= table_limit) {
            c = cosines[static_cast<std::size_t>(k)];
            s = sines[static_cast<std::size_t>(k)];
        } else {
            const double a = k * step;
            c = std::cos(a);
            s = std::sin(a);
        }
        return Point{to_pixel(c * r + xc), to_pixel(yc - s * r)};
    };
    // A long series joins the same two pixels many times over; all its lines have one colour,
    // so a line already drawn is not drawn again. A small table remembers recent lines by their
    // ends (a line it has forgotten is only drawn once more).
    constexpr int remembered_bits = 18;
    std::vector<std::uint64_t> drawn(count > 4096 ? std::size_t(1) << remembered_bits : 0,
                                     ~std::uint64_t(0));
    const auto fits = [](int c) { return c >= -32768 && c <= 32767; };
    const auto key_of = [](Point a, Point b) {
        const auto part = [](int c) {
            return static_cast<std::uint64_t>(static_cast<std::uint16_t>(c));
        };
        return part(a.x) | part(a.y) << 16 | part(b.x) << 32 | part(b.y) << 48;
    };
    Point from = count > 0 ? point_of(0) : Point{};
    for (int i = 0; i + 1 < count; ++i) {
        const Point to = point_of(i + 1);
        bool draw = true;
        if (!drawn.empty() && fits(from.x) && fits(from.y) && fits(to.x) && fits(to.y)) {
            const std::uint64_t key = key_of(from, to);
            if (key != ~std::uint64_t(0)) {
                std::uint64_t& slot = drawn[static_cast<std::size_t>(
                    (key * 0x9E3779B97F4A7C15ull) >> (64 - remembered_bits))];
                draw = slot != key;
                slot = key;
            }
        }
        if (draw)
            draw_line(graph_area, from.x, from.y, to.x, to.y, colour, 0);
        from = to;
    }

    fill_window(graph_area, settings.background_colour, 16, settings.background_colour);
    draw_text(graph_area, 2, 2, c_format("Grafico radiale: periodo %i", period),
              settings.text_colour);
}

} // namespace quilmor
