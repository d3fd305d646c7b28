// The five drawing primitives every chart, label and marker goes through, on a drawing surface,
// with the settings they read passed in by the caller.
#pragma once

#include "charts/drawing_surface.h"

#include <algorithm>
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

// The one-pixel line rule, which every surface keeps. The line from (x1, y1) towards (x2, y2)
// steps along its longer axis (x when |x2 - x1| >= |y2 - y1|) one pixel at a time, from the start
// point, which is painted, up to the pixel before the end point, which is not. At each step the
// other coordinate is that of the pixel whose centre lies nearest to the exact line, the smaller
// of two equally near ones, so a line paints the same pixels in either direction (but for its
// ends). A line of no length paints nothing. A polyline paints the union of its segments: every
// vertex but the last (the start of the next segment), nothing beyond them.

// Pixels of a one-pixel line next to each other in one row (`along_x`) or one column, from
// (x, y) to the right or downwards.
struct PixelRun {
    int x = 0;
    int y = 0;
    int length = 0;
    bool along_x = true;
};

// The steps of one line that fall inside a width x height surface: step t (0 for the start
// point) is painted for first <= t < last.
struct LineSteps {
    bool along_x = true;       // the longer axis is x
    int major_start = 0;       // start coordinate along the longer axis
    int major_sign = 1;        // +1 or -1, the direction of the steps
    int minor_start = 0;       // start coordinate along the other axis
    long long minor_delta = 0; // end minus start along the other axis
    long long steps = 0;       // the line's length along the longer axis
    long long first = 0;
    long long last = 0;

    int major_at(long long t) const { return static_cast<int>(major_start + major_sign * t); }
    int minor_at(long long t) const;
};

LineSteps line_steps(int x1, int y1, int x2, int y2, int width, int height);

// Calls visit(PixelRun) for the pixels of the one-pixel line from (x1, y1) towards (x2, y2)
// inside a width x height surface, run by run from the start. The other coordinate is stepped
// from one pixel to the next with the remainder of LineSteps::minor_at's division, so a line
// costs no division per pixel; it is the pixel minor_at gives at every step.
template <class Visit>
void for_each_line_run(int x1, int y1, int x2, int y2, int width, int height, Visit&& visit)
{
    const LineSteps line = line_steps(x1, y1, x2, y2, width, height);
    if (line.first >= line.last)
        return;
    // minor_at(t) = minor_start + q with q = ceil(e / (2 steps)), e = 2 minor_delta t - steps;
    // r = e - 2 steps q stays in (-2 steps, 0], and q moves by at most one a step.
    const long long two_steps = 2 * line.steps;
    const long long two_delta = 2 * line.minor_delta;
    long long t = line.first;
    int minor = line.minor_at(t);
    long long r =
        two_delta * t - line.steps - two_steps * (static_cast<long long>(minor) - line.minor_start);
    const auto step = [&] {
        r += two_delta;
        if (two_delta >= 0) {
            if (r > 0) {
                r -= two_steps;
                return true;
            }
        } else if (r <= -two_steps) {
            r += two_steps;
            return true;
        }
        return false;
    };
    const int minor_step = line.minor_delta >= 0 ? 1 : -1;
    while (true) {
        // The run from t: the steps up to the one where the other coordinate moves on.
        long long end = t + 1;
        bool moved = false;
        while (end < line.last && !(moved = step()))
            ++end;
        const int low = std::min(line.major_at(t), line.major_at(end - 1));
        const int length = static_cast<int>(end - t);
        if (line.along_x)
            visit(PixelRun{low, minor, length, true});
        else
            visit(PixelRun{minor, low, length, false});
        if (!moved)
            return;
        minor += minor_step;
        t = end;
    }
}

// Calls visit(x, y) for the same pixels as for_each_line_run, one at a time from the start: for
// callers that mark pixels one by one, the steps without a branch on where the runs end.
template <class Visit>
void for_each_line_pixel(int x1, int y1, int x2, int y2, int width, int height, Visit&& visit)
{
    const LineSteps line = line_steps(x1, y1, x2, y2, width, height);
    if (line.first >= line.last)
        return;
    // As in for_each_line_run: the other coordinate moves by one when the slack leaves
    // [0, denominator).
    const long long denominator = 2 * line.steps;
    const long long increment = 2 * line.minor_delta;
    long long slack = line.steps;
    int minor = line.minor_start;
    if (line.first > 0) {
        slack = (line.steps - increment * line.first) % denominator;
        if (slack < 0)
            slack += denominator;
        minor = line.minor_at(line.first);
    }
    const auto walk = [&](auto&& at) {
        int major = line.major_at(line.first);
        for (long long t = line.first; t < line.last; ++t) {
            at(major, minor);
            major += line.major_sign;
            slack -= increment;
            const int move = static_cast<int>(slack < 0) - static_cast<int>(slack >= denominator);
            minor += move;
            slack += move * denominator;
        }
    };
    if (line.along_x)
        walk([&](int major, int minor) { visit(major, minor); });
    else
        walk([&](int major, int minor) { visit(minor, major); });
}

// Advances `rotation_index` through the palette and answers it (0 to 15): 1, 2, ... 15, 0, 1, ...
// stepping once over the colour found at pixel (1, 1) of the graph area, so a rotated colour is
// not the background. Only one step is skipped, and after wrapping to 0 no second comparison is
// made. A pixel that cannot be read equals no palette colour and so skips nothing.
int next_palette_index(const DrawingSurface& graph_area, int& rotation_index);

} // namespace quilmor
