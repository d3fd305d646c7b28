// The drawing surface on a QImage: the pixels of the graph area (or of any other window that
// keeps its picture in an image), painted with QPainter and read back from the image.
#pragma once

#include "charts/drawing_surface.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>

namespace quilmor {

// Draws into an image that the caller owns and keeps alive for the surface's lifetime. The image
// should be in QImage::Format_RGB32; the colours are its pixels' RGB values. Text is drawn in
// `font` (the application's default font unless told otherwise); the text metrics are those of
// that font on the image.
class QImageSurface final : public DrawingSurface {
  public:
    explicit QImageSurface(QImage& image);
    QImageSurface(QImage& image, const QFont& font);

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

    // Paints `image` (composed over what is there, by its alpha) with its top-left corner at
    // (x, y).
    void draw_image(int x, int y, const QImage& image);

    // One painter from the outermost begin_drawing() to its end_drawing(); outside them each
    // operation opens its own.
    void begin_drawing() override;
    void end_drawing() override;

  private:
    // Calls paint(painter) with the open painter, or with one of its own.
    template <typename Paint> void with_painter(const Paint& paint);

    void paint_outline(int x1, int y1, int x2, int y2, Colour outline);
    void paint_thin_line(int x1, int y1, int x2, int y2, Colour colour);

    QImage& image_;
    QFont font_;
    std::unique_ptr<QPainter> painter_;
    int drawing_depth_ = 0;
    int line_height_ = 0;
    int char_width_ = 0;
    int number_char_width_ = 0;
};

// The RGB of a colour word, and back.
QRgb to_qrgb(Colour colour);
Colour from_qrgb(QRgb rgb);

} // namespace quilmor
