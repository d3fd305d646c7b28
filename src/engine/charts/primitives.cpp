// The drawing primitives on a drawing surface.
#include "charts/primitives.h"

#include <cstddef>

namespace quilmor {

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
