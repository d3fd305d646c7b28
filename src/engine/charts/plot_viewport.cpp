// The plot viewport: a chart's plot drawn inset, its header left in place.
#include "charts/plot_viewport.h"

#include <algorithm>
#include <vector>

namespace quilmor {

// Keeps a reference to the target, which must outlive the viewport; sizes are asked of it on every
// call, so a resized target is followed.
PlotViewport::PlotViewport(DrawingSurface& target, PlotInsets insets, int header_rows)
    : target_(target), insets_(insets), header_rows_(header_rows)
{
}

int PlotViewport::width() const
{
    // With a target 30 wide and left = 40 this gives 0, not -10, and pixel and set_pixel then
    // reject every x.
    return std::max(target_.width() - insets_.left, 0);
}

int PlotViewport::height() const
{
    return std::max(target_.height() - insets_.bottom, 0);
}

void PlotViewport::fill_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour interior)
{
    // The left edge stays at the target's corner while the right edge still moves: with a target
    // 640 wide and left = 40, x2 = 600 becomes 640 and x2 = 300 becomes 340.
    if (x1 <= 0 && y1 <= 0) {
        target_.fill_rectangle(x1, y1, x2 >= width() ? target_.width() : x2 + insets_.left, y2,
                               outline, interior);
        return;
    }
    target_.fill_rectangle(x1 + insets_.left, y1, x2 + insets_.left, y2, outline, interior);
}

void PlotViewport::hatch_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour hatch,
                                   Colour background)
{
    // Here the bottom edge stretches as well, so a hatch over the full height also covers the rows
    // set aside for the scales.
    if (x1 <= 0 && y1 <= 0) {
        target_.hatch_rectangle(x1, y1, x2 >= width() ? target_.width() : x2 + insets_.left,
                                y2 >= height() ? target_.height() : y2, outline, hatch, background);
        return;
    }
    target_.hatch_rectangle(x1 + insets_.left, y1, x2 + insets_.left, y2, outline, hatch,
                            background);
}

void PlotViewport::pattern_rectangle(int x1, int y1, int x2, int y2, Colour outline,
                                     const Pattern8& pattern, Colour zero_colour, Colour one_colour)
{
    target_.pattern_rectangle(x1 + insets_.left, y1, x2 + insets_.left, y2, outline, pattern,
                              zero_colour, one_colour);
}

void PlotViewport::draw_line(int x1, int y1, int x2, int y2, Colour colour, int width)
{
    // Lines have no header exception: one within the header rows moves too.
    target_.draw_line(x1 + insets_.left, y1, x2 + insets_.left, y2, colour, width);
}

void PlotViewport::draw_polyline(const Point* points, std::size_t count, Colour colour, int width)
{
    // The caller's points are const, so a copy is shifted and passed on in one call.
    std::vector<Point> moved(points, points + count);
    for (Point& p : moved)
        p.x += insets_.left;
    target_.draw_polyline(moved.data(), moved.size(), colour, width);
}

void PlotViewport::draw_text(int x, int y, std::string_view text, Colour colour, bool right_aligned)
{
    // The negative-coordinate rule is the chart's own: it holds before the move too.
    if (x < 0 || y < 0)
        return;
    target_.draw_text(in_header(y) ? x : x + insets_.left, y, text, colour, right_aligned);
}

Colour PlotViewport::pixel(int x, int y) const
{
    // Tested before the move, since x = -1 would otherwise read column left - 1, among the scales.
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return invalid_colour;
    return target_.pixel(x + insets_.left, y);
}

void PlotViewport::set_pixel(int x, int y, Colour colour)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    target_.set_pixel(x + insets_.left, y, colour);
}

} // namespace quilmor
