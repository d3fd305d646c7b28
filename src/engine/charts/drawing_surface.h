// The drawing surface: the few pixel operations through which every chart, label and marker
// reaches a window's pixels. The chart code uses nothing else, so it runs on any surface.
#pragma once

#include "charts/palette.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quilmor {

// A pixel position: x to the right, y downwards, origin (0, 0) at the top-left corner.
struct Point {
    int x = 0;
    int y = 0;
};

// An 8 x 8 one-bit pattern, one byte per row from the top, most significant bit leftmost.
using Pattern8 = std::array<std::uint8_t, 8>;

// What a read of a pixel outside the surface answers: equal to no palette colour (its top byte
// is not 0).
inline constexpr Colour invalid_colour = 0xFFFFFFFFu;

// Pixel rules every implementation keeps:
// - Rectangles cover x1 <= x < x2 and y1 <= y < y2; the outline is the one-pixel border of that
//   region, the interior the rest. An empty region (x2 <= x1 or y2 <= y1) paints nothing.
// - Lines run from (x1, y1) towards (x2, y2) and never paint the end point itself; width 0 and 1
//   both give the one-pixel line, whose pixels are those of the line rule (for_each_line_run in
//   charts/primitives.h). A wider line is centred on the one-pixel line and spans `width`
//   pixels across it (a vertical line of width 3 at x = 4 covers x = 3, 4, 5), with flat ends:
//   the rows (or columns) it covers along its length are those of the one-pixel line.
// - A polyline paints its segments, each as the line from its point to the next: every point
//   but the last (unless a segment runs through it), nothing beyond the segments.
// - Everything outside the surface is clipped away without error.
class DrawingSurface {
  public:
    virtual ~DrawingSurface() = default;

    // Size of the drawable area in pixels, read afresh at each call.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Text metrics of the surface's font: height of one text line including the external
    // leading, and the average character width.
    virtual int line_height() const = 0;
    virtual int char_width() const = 0;
    // The widest of the characters that numbers are written with ("0" to "9", ".", "e", "+",
    // "-"): what the scales' labels are measured by, so that none is cut.
    virtual int number_char_width() const { return char_width(); }

    // Solid rectangle: outline in `outline`, interior in `interior`.
    virtual void fill_rectangle(int x1, int y1, int x2, int y2, Colour outline,
                                Colour interior) = 0;

    // Cross-hatched rectangle: outline in `outline`; inside, one-pixel horizontal and vertical
    // lines in `hatch` on every row and column whose coordinate is a multiple of 8 (measured
    // from the surface's origin, so adjacent rectangles line up), the spaces in `background`.
    virtual void hatch_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour hatch,
                                 Colour background) = 0;

    // Pattern-filled rectangle: outline in `outline`; the interior tiles `pattern` from the
    // surface's origin (pixel (x, y) takes bit x mod 8 of row y mod 8), 0 bits in `zero_colour`,
    // 1 bits in `one_colour`.
    virtual void pattern_rectangle(int x1, int y1, int x2, int y2, Colour outline,
                                   const Pattern8& pattern, Colour zero_colour,
                                   Colour one_colour) = 0;

    virtual void draw_line(int x1, int y1, int x2, int y2, Colour colour, int width) = 0;

    virtual void draw_polyline(const Point* points, std::size_t count, Colour colour,
                               int width) = 0;

    // One line of UTF-8 text with a transparent background. (x, y) is the top-left corner of
    // the text cell, or its top-right corner when `right_aligned` is set.
    virtual void draw_text(int x, int y, std::string_view text, Colour colour,
                           bool right_aligned) = 0;

    // Drawing between begin_drawing() and end_drawing() (nested pairs count as the outermost)
    // may keep open what every operation would otherwise set up and tear down, such as one
    // painter for a whole chart. The pixels are the same either way; the default keeps nothing.
    virtual void begin_drawing() {}
    virtual void end_drawing() {}

    // One pixel's colour; invalid_colour outside the surface.
    virtual Colour pixel(int x, int y) const = 0;
    // Sets one pixel; outside the surface nothing happens.
    virtual void set_pixel(int x, int y, Colour colour) = 0;
};

// begin_drawing() for the scope's lifetime: a chart opens one around all it draws.
class DrawingScope {
  public:
    explicit DrawingScope(DrawingSurface& surface) : surface_(surface) { surface_.begin_drawing(); }
    ~DrawingScope() { surface_.end_drawing(); }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

  private:
    DrawingSurface& surface_;
};

} // namespace quilmor
