// A drawing surface that moves a chart's plot into a smaller rectangle of the graph area, to
// leave room on the left and at the bottom for the scales, while its header line stays where it
// is. The chart draws as it always does, from the size it is given.
#pragma once

#include "charts/drawing_surface.h"

namespace quilmor {

// The room the scales take: `left` columns on the left and `bottom` rows at the bottom.
struct PlotInsets {
    int left = 0;
    int bottom = 0;
};

// Presents `target` as a surface `left` pixels narrower and `bottom` pixels lower, whose x = 0
// is the target's x = left. The header band, the rows above `header_rows`, stays the target's:
// text drawn there is not moved, and a rectangle that starts at the top left corner (a clear of
// the header strip) spans the target's whole width. Everything else, pixel reads and writes
// included, is moved right by `left`.
class PlotViewport final : public DrawingSurface {
  public:
    PlotViewport(DrawingSurface& target, PlotInsets insets, int header_rows);

    int width() const override;
    int height() const override;
    int line_height() const override { return target_.line_height(); }
    int char_width() const override { return target_.char_width(); }

    void fill_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour interior) override;
    void hatch_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour hatch,
                         Colour background) override;
    void pattern_rectangle(int x1, int y1, int x2, int y2, Colour outline, const Pattern8& pattern,
                           Colour zero_colour, Colour one_colour) override;
    void draw_line(int x1, int y1, int x2, int y2, Colour colour, int width) override;
    void draw_polyline(const Point* points, std::size_t count, Colour colour, int width) override;
    void draw_text(int x, int y, std::string_view text, Colour colour, bool right_aligned) override;
    Colour pixel(int x, int y) const override;
    void set_pixel(int x, int y, Colour colour) override;

  private:
    bool in_header(int y) const { return y < header_rows_; }

    DrawingSurface& target_;
    PlotInsets insets_;
    int header_rows_;
};

} // namespace quilmor
