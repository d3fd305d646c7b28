// The five drawing primitives every chart, label and marker goes through, on a drawing surface,
// with the settings they read passed in by the caller.
#pragma once

#include "charts/drawing_surface.h"

#include <string_view>

namespace quilmor {

// The grey of the grid pattern's hatch lines.
inline constexpr Colour grid_colour = palette[8];

// Fills the full width of the surface from y = 0 down to y = extent - 1 when extent > 0, else
// down to the bottom. extent >= 0: solid in `colour`. extent < 0: the grid pattern over the
// whole surface, a one-pixel outline in `colour` and inside it grey hatch lines on the rows and
// columns that are multiples of 8, the spaces in `background_colour` (the background colour
// setting, which differs from `colour` only when a caller clears in another colour).
void fill_window(DrawingSurface& surface, Colour colour, int extent, Colour background_colour);

// Clears the graph area for a new chart: the background colour, in the grid pattern when
// `grid` is set (fill_window with extent -1 or 0).
void clear_graph_area(DrawingSurface& graph_area, Colour background_colour, bool grid);

// Stores `colour` as the background colour setting and clears the graph area with it (grid
// pattern when `grid` is set). Nothing is drawn again on it.
void set_background(DrawingSurface& graph_area, Colour& background_colour, Colour colour,
                    bool grid);

// One line of text in the surface's font and `colour`, background transparent. (x, y) is the
// top-left corner of the text cell, or its top-right corner when `right_aligned` is set. A
// negative x or y draws nothing.
void draw_text(DrawingSurface& surface, int x, int y, std::string_view text, Colour colour,
               bool right_aligned = false);

// A straight line of `width` pixels (0 and 1 both give the one-pixel line) from (x1, y1) towards
// (x2, y2); the end point itself is not painted.
void draw_line(DrawingSurface& surface, int x1, int y1, int x2, int y2, Colour colour,
               int width = 0);

// Advances `rotation_index` through the palette and answers it (0 to 15): 1, 2, ... 15, 0, 1, ...
// stepping once over the colour found at pixel (1, 1) of the graph area, so a rotated colour is
// not the background. Only one step is skipped, and after wrapping to 0 no second comparison is
// made. A pixel that cannot be read equals no palette colour and so skips nothing.
int next_palette_index(const DrawingSurface& graph_area, int& rotation_index);

} // namespace quilmor
