// A drawing surface that paints vector graphics through a QPainter (on a QSvgGenerator when a
// chart is exported as SVG), while every pixel read still comes from the screen's surface.
#pragma once

#include "charts/drawing_surface.h"

#include <QFont>

class QPainter;

namespace quilmor {

// Paints with `painter`, which the caller has begun on its device and keeps alive for the
// surface's lifetime. The size and text metrics are those of `screen`, and `pixel` answers what
// `screen` shows, so a chart that reads pixels back (the palette rotation, the cursor marker)
// decides exactly as it would on the screen. Coordinates are the screen's pixels: a pixel is the
// unit square at (x, y); a one-pixel line is the squares of the pixels the screen paints for it.
class SvgSurface final : public DrawingSurface {
  public:
    SvgSurface(QPainter& painter, const DrawingSurface& screen, const QFont& font);

    // Paints what is still held back (see below); call before the painter ends.
    void finish();

    int width() const override;
    int height() const override;
    int line_height() const override;
    int char_width() const override;
    int number_char_width() const override;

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
    // One-pixel vertical runs that follow each other in the same column and colour and touch
    // are held back and painted as one: a chart of many values draws thousands of stems in each
    // pixel column. Any other drawing paints them first, so the order of the picture stays.
    struct HeldColumn {
        bool held = false;
        int x = 0;
        int top = 0;    // first pixel row
        int bottom = 0; // past the last pixel row
        Colour colour = 0;
    };

    void hold_column(int x, int top, int bottom, Colour colour);
    void fill(int x, int y, int w, int h, Colour colour);
    void outline_and_interior(int x1, int y1, int x2, int y2, Colour outline, Colour interior);

    QPainter& painter_;
    const DrawingSurface& screen_;
    QFont font_;
    HeldColumn column_;
};

} // namespace quilmor
