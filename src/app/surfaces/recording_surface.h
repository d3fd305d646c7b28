// A drawing surface that passes every drawing on to an image's surface and keeps the drawings
// that make up what the image shows, so that the picture can be drawn again, as it stands, on
// another surface (the vector export) without drawing any chart again.
#pragma once

#include "charts/drawing_surface.h"
#include "surfaces/qimage_surface.h"

#include <QImage>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quilmor {

class RecordingSurface final : public DrawingSurface {
  public:
    // Keeps at most about `limit` drawings and polyline points; past that, what the image shows
    // is no longer known until a drawing covers it whole again.
    explicit RecordingSurface(QImageSurface& target, std::size_t limit = 400000);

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
    // Passed on, so the image's surface keeps one painter for a whole chart.
    void begin_drawing() override;
    void end_drawing() override;

    // Paints `image` (composed over what is there, by its alpha) with its top-left corner at
    // (x, y).
    void draw_image(int x, int y, const QImage& image);

    // Forgets everything: the target's pixels were set some other way, and are known again only
    // after a drawing covers the whole surface.
    void forget();

    // Whether the drawings kept make up the whole picture the target shows.
    bool complete() const { return complete_; }

    // Draws the picture again on `other` (of the same size), the drawings in their order; the
    // images through `draw_image`. Nothing when the picture is not complete().
    using ImageDrawing = std::function<void(int x, int y, const QImage& image)>;
    void replay(DrawingSurface& other, const ImageDrawing& draw_image) const;

    // How many drawings are kept (for the tests of its bounds).
    std::size_t kept() const;

  private:
    enum class Kind : unsigned char {
        rectangle,
        hatch,
        pattern,
        line,
        column, // one-pixel vertical lines merged: rows y1 to y2 - 1 of column x1
        polyline,
        text,
        pixel,
        image,
        removed,
    };
    struct Drawing {
        Kind kind = Kind::removed;
        bool right_aligned = false;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int width = 0;
        std::size_t first = 0; // polyline: first point; text, pattern, image: index
        std::size_t count = 0; // polyline: points
        Colour colour = 0, second = 0, third = 0;
    };
    // Pixels a drawing may touch: [left, right) x [top, bottom).
    struct Box {
        long long left, top, right, bottom;
    };

    Box box_of(const Drawing& drawing) const;
    // A new drawing that paints every pixel of `box`: drops the kept drawings inside it, and
    // starts afresh when it covers the whole surface.
    void covering(const Box& box);
    void keep(const Drawing& drawing, std::size_t extra = 0);
    void restart();

    QImageSurface& target_;
    std::size_t limit_;
    bool complete_ = false;
    std::vector<Drawing> drawings_;
    std::size_t removed_ = 0;
    std::vector<Point> points_;
    std::vector<std::string> texts_;
    std::vector<Pattern8> patterns_;
    std::vector<QImage> images_;
};

} // namespace quilmor
