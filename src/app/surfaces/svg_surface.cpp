// The vector drawing surface. Rectangles and one-pixel lines are painted as the whole pixels
// they cover on the screen (the lines by the primitives' line rule, run by run), wide slanted
// lines as strokes between pixel centres; a pattern fill, which has no vector form here, is
// painted as the image of its pixels.
#include "surfaces/svg_surface.h"

#include "charts/primitives.h"
#include "surfaces/qimage_surface.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace quilmor {

namespace {

QColor to_qcolor(Colour colour)
{
    return QColor(colour_red(colour), colour_green(colour), colour_blue(colour));
}

QPointF centre(int x, int y)
{
    return QPointF(x + 0.5, y + 0.5);
}

QPen stroke(Colour colour, int width)
{
    QPen pen(to_qcolor(colour));
    pen.setWidth(std::max(width, 1));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

SvgSurface::SvgSurface(QPainter& painter, const DrawingSurface& screen, const QFont& font)
    : painter_(painter), screen_(screen), font_(font)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setClipRect(QRect(0, 0, screen_.width(), screen_.height()));
}

int SvgSurface::width() const
{
    return screen_.width();
}

int SvgSurface::height() const
{
    return screen_.height();
}

int SvgSurface::line_height() const
{
    return screen_.line_height();
}

int SvgSurface::char_width() const
{
    return screen_.char_width();
}

int SvgSurface::number_char_width() const
{
    return screen_.number_char_width();
}

void SvgSurface::finish()
{
    if (!column_.held)
        return;
    column_.held = false;
    fill(column_.x, column_.top, 1, column_.bottom - column_.top, column_.colour);
}

void SvgSurface::hold_column(int x, int top, int bottom, Colour colour)
{
    if (column_.held && column_.x == x && column_.colour == colour && top <= column_.bottom &&
        bottom >= column_.top) {
        column_.top = std::min(column_.top, top);
        column_.bottom = std::max(column_.bottom, bottom);
        return;
    }
    finish();
    column_ = {true, x, top, bottom, colour};
}

void SvgSurface::fill(int x, int y, int w, int h, Colour colour)
{
    if (w > 0 && h > 0)
        painter_.fillRect(QRect(x, y, w, h), to_qcolor(colour));
}

// The outline is the border one pixel wide; the interior, when there is one, is painted over
// the outline's colour.
void SvgSurface::outline_and_interior(int x1, int y1, int x2, int y2, Colour outline,
                                      Colour interior)
{
    fill(x1, y1, x2 - x1, y2 - y1, outline);
    fill(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2, interior);
}

void SvgSurface::fill_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour interior)
{
    finish();
    if (x2 <= x1 || y2 <= y1)
        return;
    outline_and_interior(x1, y1, x2, y2, outline, interior);
}

void SvgSurface::hatch_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour hatch,
                                 Colour background)
{
    finish();
    if (x2 <= x1 || y2 <= y1)
        return;
    outline_and_interior(x1, y1, x2, y2, outline, background);
    const auto first_multiple = [](int from) { return from <= 0 ? 0 : (from + 7) / 8 * 8; };
    for (int x = first_multiple(x1 + 1); x < x2 - 1; x += 8)
        fill(x, y1 + 1, 1, y2 - y1 - 2, hatch);
    for (int y = first_multiple(y1 + 1); y < y2 - 1; y += 8)
        fill(x1 + 1, y, x2 - x1 - 2, 1, hatch);
}

void SvgSurface::pattern_rectangle(int x1, int y1, int x2, int y2, Colour outline,
                                   const Pattern8& pattern, Colour zero_colour, Colour one_colour)
{
    finish();
    if (x2 <= x1 || y2 <= y1)
        return;
    fill(x1, y1, x2 - x1, y2 - y1, outline);
    const int left = std::max(x1 + 1, 0);
    const int top = std::max(y1 + 1, 0);
    const int right = std::min(x2 - 1, width());
    const int bottom = std::min(y2 - 1, height());
    if (right <= left || bottom <= top)
        return;
    QImage tiles(right - left, bottom - top, QImage::Format_RGB32);
    const QRgb zero = to_qrgb(zero_colour);
    const QRgb one = to_qrgb(one_colour);
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tiles.scanLine(y - top));
        for (int x = left; x < right; ++x)
            line[x - left] =
                (pattern[static_cast<std::size_t>(y % 8)] >> (7 - x % 8) & 1) ? one : zero;
    }
    painter_.drawImage(left, top, tiles);
}

void SvgSurface::draw_line(int x1, int y1, int x2, int y2, Colour colour, int width)
{
    if (x1 == x2 && y1 == y2)
        return;
    if (width <= 1) {
        // The screen's pixels of the line; a column of them is held back like a vertical line.
        for_each_line_run(x1, y1, x2, y2, this->width(), height(), [&](const PixelRun& run) {
            if (run.along_x && run.length > 1) {
                finish();
                fill(run.x, run.y, run.length, 1, colour);
            } else {
                hold_column(run.x, run.y, run.y + run.length, colour);
            }
        });
        return;
    }
    finish();
    if (x1 == x2 || y1 == y2) {
        // The same band of whole pixels as on the screen: `width` across, centred on the thin
        // line, from the start up to the pixel before the end.
        const int across = -(width / 2);
        if (x1 == x2)
            fill(x1 + across, std::min(y1, y2 + 1), width, std::abs(y2 - y1), colour);
        else
            fill(std::min(x1, x2 + 1), y1 + across, std::abs(x2 - x1), width, colour);
        return;
    }
    painter_.setPen(stroke(colour, width));
    painter_.drawLine(centre(x1, y1), centre(x2, y2));
}

void SvgSurface::draw_polyline(const Point* points, std::size_t count, Colour colour, int width)
{
    finish();
    // Segment by segment, as on the screen: every vertex but the last, nothing beyond them.
    for (std::size_t i = 0; i + 1 < count; ++i)
        draw_line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour, width);
}

void SvgSurface::draw_text(int x, int y, std::string_view text, Colour colour, bool right_aligned)
{
    finish();
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(font_, painter_.device());
    const int left = right_aligned ? x - metrics.horizontalAdvance(shown) : x;
    painter_.setFont(font_);
    painter_.setPen(to_qcolor(colour));
    painter_.drawText(left, y + metrics.ascent(), shown);
}

Colour SvgSurface::pixel(int x, int y) const
{
    return screen_.pixel(x, y);
}

void SvgSurface::set_pixel(int x, int y, Colour colour)
{
    finish();
    if (x >= 0 && y >= 0 && x < width() && y < height())
        fill(x, y, 1, 1, colour);
}

} // namespace quilmor
