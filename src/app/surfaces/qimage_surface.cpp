// The drawing surface on a QImage. QPainter paints with antialiasing off; the pixel rules of the
// surface interface (rectangle extents, lines without their end point) are enforced here. The
// one-pixel lines and polylines are set pixel by pixel by the line rule of the primitives: Qt's
// own rasterisation paints the end point of a line drawn right to left or bottom to top, one
// pixel for a line of no length, and a polyline's joins past a sharp vertex.
#include "surfaces/qimage_surface.h"

#include "charts/primitives.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace quilmor {

QRgb to_qrgb(Colour colour)
{
    return qRgb(colour_red(colour), colour_green(colour), colour_blue(colour));
}

Colour from_qrgb(QRgb rgb)
{
    return make_colour(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

namespace {

QColor to_qcolor(Colour colour)
{
    return QColor(colour_red(colour), colour_green(colour), colour_blue(colour));
}

void begin_painter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
}

} // namespace

QImageSurface::QImageSurface(QImage& image) : QImageSurface(image, QGuiApplication::font()) {}

QImageSurface::QImageSurface(QImage& image, const QFont& font) : image_(image), font_(font)
{
    // Glyphs in whole pixels of the text colour, like the rest of the drawing.
    font_.setStyleStrategy(QFont::NoAntialias);
    if (image_.format() != QImage::Format_RGB32)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    QFontMetrics metrics(font_, &image_);
    line_height_ = metrics.height() + metrics.leading();
    char_width_ = metrics.averageCharWidth();
    for (const QChar c : QStringLiteral("0123456789.e+-"))
        number_char_width_ = std::max(number_char_width_, metrics.horizontalAdvance(c));
}

int QImageSurface::width() const
{
    return image_.width();
}

int QImageSurface::height() const
{
    return image_.height();
}

int QImageSurface::line_height() const
{
    return line_height_;
}

int QImageSurface::char_width() const
{
    return char_width_;
}

int QImageSurface::number_char_width() const
{
    return number_char_width_;
}

template <typename Paint> void QImageSurface::with_painter(const Paint& paint)
{
    if (painter_) {
        paint(*painter_);
        return;
    }
    QPainter painter(&image_);
    begin_painter(painter);
    paint(painter);
}

void QImageSurface::begin_drawing()
{
    if (drawing_depth_++ > 0 || image_.isNull())
        return;
    // The image's own pixels, not a copy shared with a view of it, so that the pixels this
    // surface writes directly and those the painter paints are the same.
    image_.detach();
    painter_ = std::make_unique<QPainter>(&image_);
    begin_painter(*painter_);
}

void QImageSurface::end_drawing()
{
    if (drawing_depth_ > 0 && --drawing_depth_ == 0)
        painter_.reset();
}

void QImageSurface::paint_outline(int x1, int y1, int x2, int y2, Colour outline)
{
    with_painter([&](QPainter& painter) {
        const QColor colour = to_qcolor(outline);
        painter.fillRect(QRect(x1, y1, x2 - x1, 1), colour);
        painter.fillRect(QRect(x1, y2 - 1, x2 - x1, 1), colour);
        painter.fillRect(QRect(x1, y1, 1, y2 - y1), colour);
        painter.fillRect(QRect(x2 - 1, y1, 1, y2 - y1), colour);
    });
}

void QImageSurface::fill_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour interior)
{
    if (x2 <= x1 || y2 <= y1 || image_.isNull())
        return;
    paint_outline(x1, y1, x2, y2, outline);
    if (x2 - x1 > 2 && y2 - y1 > 2)
        with_painter([&](QPainter& painter) {
            painter.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), to_qcolor(interior));
        });
}

// The interior of a rectangle, clipped to the image, pixel by pixel: `colour_at` (x, y) gives
// each pixel's RGB.
template <typename ColourAt>
static void paint_interior(QImage& image, int x1, int y1, int x2, int y2, ColourAt colour_at)
{
    const int left = std::max(x1 + 1, 0);
    const int top = std::max(y1 + 1, 0);
    const int right = std::min(x2 - 1, image.width());
    const int bottom = std::min(y2 - 1, image.height());
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = left; x < right; ++x)
            line[x] = colour_at(x, y);
    }
}

void QImageSurface::hatch_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour hatch,
                                    Colour background)
{
    if (x2 <= x1 || y2 <= y1 || image_.isNull())
        return;
    paint_outline(x1, y1, x2, y2, outline);
    const QRgb line = to_qrgb(hatch);
    const QRgb space = to_qrgb(background);
    paint_interior(image_, x1, y1, x2, y2,
                   [&](int x, int y) { return (x % 8 == 0 || y % 8 == 0) ? line : space; });
}

void QImageSurface::pattern_rectangle(int x1, int y1, int x2, int y2, Colour outline,
                                      const Pattern8& pattern, Colour zero_colour,
                                      Colour one_colour)
{
    if (x2 <= x1 || y2 <= y1 || image_.isNull())
        return;
    paint_outline(x1, y1, x2, y2, outline);
    const QRgb zero = to_qrgb(zero_colour);
    const QRgb one = to_qrgb(one_colour);
    paint_interior(image_, x1, y1, x2, y2, [&](int x, int y) {
        return (pattern[static_cast<std::size_t>(y % 8)] >> (7 - x % 8) & 1) ? one : zero;
    });
}

void QImageSurface::draw_line(int x1, int y1, int x2, int y2, Colour colour, int width)
{
    if ((x1 == x2 && y1 == y2) || image_.isNull())
        return;
    if (width <= 1) {
        paint_thin_line(x1, y1, x2, y2, colour);
        return;
    }
    with_painter([&](QPainter& painter) {
        if (x1 == x2 || y1 == y2) {
            // A wide horizontal or vertical line: `width` pixels across, centred on the thin
            // line, from the start up to the pixel before the end.
            const int across = -(width / 2);
            QRect band;
            if (x1 == x2)
                band = QRect(x1 + across, std::min(y1, y2 + 1), width, std::abs(y2 - y1));
            else
                band = QRect(std::min(x1, x2 + 1), y1 + across, std::abs(x2 - x1), width);
            painter.fillRect(band, to_qcolor(colour));
            return;
        }
        QPen pen(to_qcolor(colour));
        pen.setWidth(width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(x1, y1, x2, y2);
    });
}

void QImageSurface::paint_thin_line(int x1, int y1, int x2, int y2, Colour colour)
{
    const QRgb rgb = to_qrgb(colour);
    for_each_line_run(x1, y1, x2, y2, image_.width(), image_.height(), [&](const PixelRun& run) {
        if (run.along_x) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(run.y));
            std::fill(line + run.x, line + run.x + run.length, rgb);
        } else {
            for (int y = run.y; y < run.y + run.length; ++y)
                reinterpret_cast<QRgb*>(image_.scanLine(y))[run.x] = rgb;
        }
    });
}

void QImageSurface::draw_polyline(const Point* points, std::size_t count, Colour colour, int width)
{
    if (image_.isNull())
        return;
    // Each segment from its first point up to the pixel before its end, which the next segment
    // starts on: every vertex but the last painted, nothing beyond the segments.
    for (std::size_t i = 0; i + 1 < count; ++i)
        draw_line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour, width);
}

void QImageSurface::draw_text(int x, int y, std::string_view text, Colour colour,
                              bool right_aligned)
{
    if (image_.isNull())
        return;
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    with_painter([&](QPainter& painter) {
        painter.setFont(font_);
        painter.setPen(to_qcolor(colour));
        const QFontMetrics metrics(font_, &image_);
        const int left = right_aligned ? x - metrics.horizontalAdvance(shown) : x;
        painter.drawText(left, y + metrics.ascent(), shown);
    });
}

Colour QImageSurface::pixel(int x, int y) const
{
    if (!image_.valid(x, y))
        return invalid_colour;
    return from_qrgb(image_.pixel(x, y));
}

void QImageSurface::set_pixel(int x, int y, Colour colour)
{
    if (image_.valid(x, y))
        image_.setPixel(x, y, to_qrgb(colour));
}

void QImageSurface::draw_image(int x, int y, const QImage& image)
{
    if (image_.isNull() || image.isNull())
        return;
    with_painter([&](QPainter& painter) { painter.drawImage(x, y, image); });
}

} // namespace quilmor
