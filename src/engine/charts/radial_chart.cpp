// The radial chart.
#include "charts/radial_chart.h"

#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quilmor {

void draw_radial_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                       int& rotation_index, std::span<const double> values, int count, int period,
                       const SeriesStatistics& statistics)
{
    if (period < 1)
        return;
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

    const auto point_of = [&](int j) {
        const double v = values[static_cast<std::size_t>(j)];
        const double r = statistics.range == 0
                             ? radius * 0.5
                             : ((v - statistics.minimum) / statistics.range) * radius;
        const double a = (j % period) * step;
        return Point{to_pixel(std::cos(a) * r + xc), to_pixel(yc - std::sin(a) * r)};
    };
    for (int i = 0; i + 1 < count; ++i) {
        const Point from = point_of(i);
        const Point to = point_of(i + 1);
        draw_line(graph_area, from.x, from.y, to.x, to.y, colour, 0);
    }

    fill_window(graph_area, settings.background_colour, 16, settings.background_colour);
    draw_text(graph_area, 2, 2, c_format("Grafico radiale: periodo %i", period),
              settings.text_colour);
}

} // namespace quilmor
