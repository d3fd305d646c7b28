// The drawing primitives on a drawing surface.
#include "charts/primitives.h"

#include <cstddef>
#include <cstdlib>

namespace quilmor {

namespace {

// a / b rounded toward minus infinity and toward plus infinity, b > 0.
long long floor_div(long long a, long long b)
{
    return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

long long ceil_div(long long a, long long b)
{
    return -floor_div(-a, b);
}

// The first t in [low, high) for which `holds` (false up to some t, true from there on) is
// true; high when there is none.
template <class Holds> long long first_holding(long long low, long long high, Holds holds)
{
    while (low < high) {
        const long long middle = low + (high - low) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace

int LineSteps::minor_at(long long t) const
{
    // The nearest pixel centre to minor_start + minor_delta * t / steps, the smaller on a tie:
    // ceil(exact - 1/2).
    return static_cast<int>(minor_start + ceil_div(2 * minor_delta * t - steps, 2 * steps));
}

LineSteps line_steps(int x1, int y1, int x2, int y2, int width, int height)
{
    LineSteps line;
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    line.along_x = std::llabs(dx) >= std::llabs(dy);
    const long long major_delta = line.along_x ? dx : dy;
    line.major_start = line.along_x ? x1 : y1;
    line.minor_start = line.along_x ? y1 : x1;
    line.minor_delta = line.along_x ? dy : dx;
    line.major_sign = major_delta < 0 ? -1 : 1;
    line.steps = std::llabs(major_delta);
    const long long major_limit = line.along_x ? width : height;
    const long long minor_limit = line.along_x ? height : width;
    if (line.steps == 0 || major_limit <= 0 || minor_limit <= 0)
        return line;

    // Along the longer axis: 0 <= major_start + major_sign * t < major_limit.
    long long first = 0;
    long long last = line.steps;
    if (line.major_sign > 0) {
        first = std::max(first, -static_cast<long long>(line.major_start));
        last = std::min(last, major_limit - line.major_start);
    } else {
        first = std::max(first, line.major_start - major_limit + 1);
        last = std::min(last, static_cast<long long>(line.major_start) + 1);
    }
    if (first >= last) {
        line.first = line.last = 0;
        return line;
    }
    // Along the other axis the coordinate never turns back, so the steps inside are one range;
    // it runs from minor_start to minor_start + minor_delta, so when both lie inside, all do.
    const long long minor_end = line.minor_start + line.minor_delta;
    const bool minor_inside = line.minor_start >= 0 && line.minor_start < minor_limit &&
                              minor_end >= 0 && minor_end < minor_limit;
    if (!minor_inside && line.minor_delta >= 0) {
        first = first_holding(first, last, [&](long long t) { return line.minor_at(t) >= 0; });
        last = first_holding(first, last,
                             [&](long long t) { return line.minor_at(t) >= minor_limit; });
    } else if (!minor_inside) {
        first =
            first_holding(first, last, [&](long long t) { return line.minor_at(t) < minor_limit; });
        last = first_holding(first, last, [&](long long t) { return line.minor_at(t) < 0; });
    }
    line.first = first;
    line.last = last;
    return line;
}

void fill_window(DrawingSurface& surface, Colour colour, int extent, Colour background_colour)
{
    const int width = surface.width();
    const int bottom = extent > 0 ? extent : surface.height();
    if (extent < 0)
        surface.hatch_rectangle(0, 0, width, bottom, colour, grid_colour, background_colour);
    else
        surface.fill_rectangle(0, 0, width, bottom, colour, colour);
}

void clear_graph_area(DrawingSurface& graph_area, Colour background_colour, bool grid)
{
    fill_window(graph_area, background_colour, grid ? -1 : 0, background_colour);
}

void set_background(DrawingSurface& graph_area, Colour& background_colour, Colour colour, bool grid)
{
    background_colour = colour;
    clear_graph_area(graph_area, background_colour, grid);
}

void draw_text(DrawingSurface& surface, int x, int y, std::string_view text, Colour colour,
               bool right_aligned)
{
    if (x < 0 || y < 0)
        return;
    surface.draw_text(x, y, text, colour, right_aligned);
}

void draw_line(DrawingSurface& surface, int x1, int y1, int x2, int y2, Colour colour, int width)
{
    surface.draw_line(x1, y1, x2, y2, colour, width);
}

int next_palette_index(const DrawingSurface& graph_area, int& rotation_index)
{
    if (rotation_index > 14)
        rotation_index = 0;
    else
        ++rotation_index;
    const Colour corner = graph_area.pixel(1, 1);
    // A damaged index (negative) is brought back into the palette before it is used.
    if (rotation_index < 0)
        rotation_index = 0;
    if (palette[static_cast<std::size_t>(rotation_index)] == corner)
        ++rotation_index;
    if (rotation_index > 15)
        rotation_index = 0;
    return rotation_index;
}

} // namespace quilmor
