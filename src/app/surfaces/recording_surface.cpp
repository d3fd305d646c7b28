// The recording surface. The record starts when a drawing covers the whole surface (clearing
// the graph area does) and grows with each drawing; a drawing that paints every pixel of a
// region (a rectangle, a pixel) drops the kept ones that lay wholly inside it, so a cursor
// walking along a chart or a header drawn again and again keeps the record small. One-pixel
// vertical lines in one column and colour that touch one another (the stems of a long series)
// are kept as one.
#include "surfaces/recording_surface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quilmor {

namespace {

// Each drawing method paints on the target first and then updates a display list, so the record
// follows what the target shows. Opaque drawings go through covering(), which drops what they hide
// or starts the record afresh, and then every drawing passes through keep(), which enforces the
// limit. Points, texts, patterns and images sit in side vectors that a drawing refers to by index,
// so these grow only after keep() has accepted the drawing. While complete_ is false nothing is
// stored, and replay() draws nothing until a drawing covers the whole surface again.
constexpr long long far_left = LLONG_MIN / 4;
// A quarter of the range leaves room to add or subtract a line's spread without overflow, while
// still lying beyond any int coordinate.
constexpr long long far_right = LLONG_MAX / 4;

} // namespace

// The record begins incomplete, since the target's existing pixels are unknown; only a drawing
// that covers the surface makes it complete.
RecordingSurface::RecordingSurface(QImageSurface& target, std::size_t limit)
    : target_(target), limit_(limit)
{
}

int RecordingSurface::width() const
{
    return target_.width();
}

int RecordingSurface::height() const
{
    return target_.height();
}

int RecordingSurface::line_height() const
{
    return target_.line_height();
}

int RecordingSurface::char_width() const
{
    return target_.char_width();
}

int RecordingSurface::number_char_width() const
{
    return target_.number_char_width();
}

// Removed drawings stay in the vector as marked entries until covering() compacts it, so they are
// subtracted here.
std::size_t RecordingSurface::kept() const
{
    return drawings_.size() - removed_;
}

void RecordingSurface::restart()
{
    drawings_.clear();
    removed_ = 0;
    points_.clear();
    texts_.clear();
    patterns_.clear();
    images_.clear();
    complete_ = true;
}

// restart() empties the stores but declares the record complete, so the flag has to be cleared
// after it.
void RecordingSurface::forget()
{
    restart();
    complete_ = false;
}

RecordingSurface::Box RecordingSurface::box_of(const Drawing& d) const
{
    switch (d.kind) {
    case Kind::rectangle:
    case Kind::hatch:
    case Kind::pattern:
    case Kind::column:
        return {d.x1, d.y1, d.x2, d.y2};
    case Kind::line: {
        // The box may be too large but must not be too small, or a rectangle could drop a line
        // that still shows beside it. A line of width 3 from (10, 20) to (30, 20) gets columns 7
        // to 33 and rows 17 to 23.
        const long long spread = std::max(d.width, 1);
        return {std::min(d.x1, d.x2) - spread, std::min(d.y1, d.y2) - spread,
                std::max(d.x1, d.x2) + spread + 1, std::max(d.y1, d.y2) + spread + 1};
    }
    case Kind::polyline: {
        // Starts inside out, so the first point sets all four sides; draw_polyline() keeps no
        // polyline of fewer than two points.
        Box box{far_right, far_right, far_left, far_left};
        for (std::size_t i = d.first; i < d.first + d.count; ++i) {
            box.left = std::min<long long>(box.left, points_[i].x);
            box.top = std::min<long long>(box.top, points_[i].y);
            box.right = std::max<long long>(box.right, points_[i].x);
            box.bottom = std::max<long long>(box.bottom, points_[i].y);
        }
        const long long spread = std::max(d.width, 1);
        return {box.left - spread, box.top - spread, box.right + spread + 1,
                box.bottom + spread + 1};
    }
    case Kind::text:
        // Where the glyphs end is the font's business: the whole width of the text's rows.
        return {far_left, d.y1, far_right, static_cast<long long>(d.y1) + line_height()};
    case Kind::pixel:
        return {d.x1, d.y1, d.x1 + 1LL, d.y1 + 1LL};
    case Kind::image:
        return {d.x1, d.y1, d.x2, d.y2};
    case Kind::removed:
        break;
    }
    return {0, 0, 0, 0};
}

void RecordingSurface::covering(const Box& box)
{
    if (box.left >= box.right || box.top >= box.bottom)
        return;
    // This comes before the test of complete_ because it is the way an incomplete record becomes
    // complete again.
    if (box.left <= 0 && box.top <= 0 && box.right >= width() && box.bottom >= height()) {
        restart();
        return;
    }
    if (!complete_)
        return;
    // What lies outside the surface shows nothing: the box reaches as far as the surface's
    // edges it touches.
    const Box reach{box.left <= 0 ? far_left : box.left, box.top <= 0 ? far_left : box.top,
                    box.right >= width() ? far_right : box.right,
                    box.bottom >= height() ? far_right : box.bottom};
    for (Drawing& d : drawings_) {
        if (d.kind == Kind::removed)
            continue;
        const Box inner = box_of(d);
        // On a surface 200 wide, a rectangle from (0, 50) to (200, 60) reaches sideways without
        // end, so it drops a text at y 50 with line height 10. Starting at x 1 it would leave that
        // text, whose box is unbounded to the left.
        if (inner.left >= reach.left && inner.top >= reach.top && inner.right <= reach.right &&
            inner.bottom <= reach.bottom) {
            // Only marked: erasing here would disturb the loop, and the side vectors keep their
            // entries so that the other drawings' indices stay valid.
            d.kind = Kind::removed;
            ++removed_;
        }
    }
    // Waiting until more than half are removed spreads the cost of the erase over many drawings:
    // 65 removed of 129 compacts, 65 of 130 does not. The order of the rest is preserved, as
    // replay() needs.
    if (removed_ > 64 && removed_ * 2 > drawings_.size()) {
        drawings_.erase(std::remove_if(drawings_.begin(), drawings_.end(),
                                       [](const Drawing& d) { return d.kind == Kind::removed; }),
                        drawings_.end());
        removed_ = 0;
    }
}

// `extra` weighs what the drawing brings besides itself, such as its points. Reaching the limit
// discards the whole record, since one with a drawing left out would replay a wrong picture.
// Callers must therefore test complete_ again before adding to a side vector.
void RecordingSurface::keep(const Drawing& drawing, std::size_t extra)
{
    if (!complete_)
        return;
    if (kept() + points_.size() + extra >= limit_) {
        forget();
        return;
    }
    drawings_.push_back(drawing);
}

void RecordingSurface::fill_rectangle(int x1, int y1, int x2, int y2, Colour outline,
                                      Colour interior)
{
    target_.fill_rectangle(x1, y1, x2, y2, outline, interior);
    // Must precede keep(), or the rectangle would lie inside its own box and be dropped at once.
    covering({x1, y1, x2, y2});
    Drawing d;
    d.kind = Kind::rectangle;
    d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2;
    d.colour = outline, d.second = interior;
    if (x1 < x2 && y1 < y2)
        keep(d);
}

void RecordingSurface::hatch_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour hatch,
                                       Colour background)
{
    target_.hatch_rectangle(x1, y1, x2, y2, outline, hatch, background);
    covering({x1, y1, x2, y2});
    Drawing d;
    d.kind = Kind::hatch;
    d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2;
    d.colour = outline, d.second = hatch, d.third = background;
    if (x1 < x2 && y1 < y2)
        keep(d);
}

void RecordingSurface::pattern_rectangle(int x1, int y1, int x2, int y2, Colour outline,
                                         const Pattern8& pattern, Colour zero_colour,
                                         Colour one_colour)
{
    target_.pattern_rectangle(x1, y1, x2, y2, outline, pattern, zero_colour, one_colour);
    covering({x1, y1, x2, y2});
    if (x1 >= x2 || y1 >= y2)
        return;
    Drawing d;
    d.kind = Kind::pattern;
    d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2;
    d.colour = outline, d.second = zero_colour, d.third = one_colour;
    // The index the pattern will have once pushed below; if keep() gives up the record, neither is
    // stored.
    d.first = patterns_.size();
    keep(d);
    if (complete_)
        patterns_.push_back(pattern);
}

void RecordingSurface::draw_line(int x1, int y1, int x2, int y2, Colour colour, int width)
{
    target_.draw_line(x1, y1, x2, y2, colour, width);
    if (x1 == x2 && y1 == y2)
        return;
    if (x1 == x2 && width <= 1) {
        // The end pixel is not painted, whichever way the line runs: from 5 to 9 gives rows 5 to
        // 8, from 9 to 5 gives rows 6 to 9. Both are held as top and past-the-bottom.
        const int top = y1 < y2 ? y1 : y2 + 1;
        const int bottom = y1 < y2 ? y2 : y1 + 1;
        if (complete_ && !drawings_.empty()) {
            Drawing& last = drawings_.back();
            // Only the latest drawing may grow, because joining an earlier one would move these
            // pixels beneath whatever was drawn between. Rows 5 to 8 followed by 9 to 12 touch, as
            // top 9 equals y2 9, and become 5 to 12.
            if (last.kind == Kind::column && last.x1 == x1 && last.colour == colour &&
                top <= last.y2 && bottom >= last.y1) {
                last.y1 = std::min(last.y1, top);
                last.y2 = std::max(last.y2, bottom);
                return;
            }
        }
        Drawing d;
        d.kind = Kind::column;
        d.x1 = x1, d.y1 = top, d.x2 = x1 + 1, d.y2 = bottom;
        d.colour = colour;
        keep(d);
        return;
    }
    Drawing d;
    d.kind = Kind::line;
    d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2;
    d.width = width;
    d.colour = colour;
    keep(d);
}

void RecordingSurface::draw_polyline(const Point* points, std::size_t count, Colour colour,
                                     int width)
{
    target_.draw_polyline(points, count, colour, width);
    if (count < 2)
        return;
    Drawing d;
    d.kind = Kind::polyline;
    d.width = width;
    d.colour = colour;
    d.first = points_.size();
    d.count = count;
    keep(d, count);
    if (complete_)
        points_.insert(points_.end(), points, points + count);
}

void RecordingSurface::draw_text(int x, int y, std::string_view text, Colour colour,
                                 bool right_aligned)
{
    target_.draw_text(x, y, text, colour, right_aligned);
    Drawing d;
    d.kind = Kind::text;
    d.x1 = x, d.y1 = y;
    d.right_aligned = right_aligned;
    d.colour = colour;
    d.first = texts_.size();
    // A long text counts as more than one drawing: 160 bytes add 10, fewer than 16 add nothing.
    keep(d, text.size() / 16);
    if (complete_)
        texts_.emplace_back(text);
}

Colour RecordingSurface::pixel(int x, int y) const
{
    return target_.pixel(x, y);
}

void RecordingSurface::set_pixel(int x, int y, Colour colour)
{
    target_.set_pixel(x, y, colour);
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    // A pixel set again at the same place replaces its earlier entry, at the price of a pass over
    // the whole record for each call.
    covering({x, y, x + 1LL, y + 1LL});
    Drawing d;
    d.kind = Kind::pixel;
    d.x1 = x, d.y1 = y;
    d.colour = colour;
    keep(d);
}

void RecordingSurface::begin_drawing()
{
    target_.begin_drawing();
}

void RecordingSurface::end_drawing()
{
    target_.end_drawing();
}

void RecordingSurface::draw_image(int x, int y, const QImage& image)
{
    target_.draw_image(x, y, image);
    if (image.isNull())
        return;
    Drawing d;
    d.kind = Kind::image;
    d.x1 = x, d.y1 = y, d.x2 = x + image.width(), d.y2 = y + image.height();
    d.first = images_.size();
    // No covering() here, as what lies beneath may show through the alpha. The weight is the pixel
    // count, multiplied as size_t so that it cannot overflow int: an 800 by 600 image weighs
    // 480000 and alone ends a record with the default limit.
    keep(d, static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    if (complete_)
        images_.push_back(image);
}

// Later drawings paint over earlier ones, so the list is walked strictly in order. The parameter
// hides the member function of the same name; when it is empty, images are skipped.
void RecordingSurface::replay(DrawingSurface& other, const ImageDrawing& draw_image) const
{
    if (!complete_)
        return;
    for (const Drawing& d : drawings_) {
        switch (d.kind) {
        case Kind::rectangle:
            other.fill_rectangle(d.x1, d.y1, d.x2, d.y2, d.colour, d.second);
            break;
        case Kind::hatch:
            other.hatch_rectangle(d.x1, d.y1, d.x2, d.y2, d.colour, d.second, d.third);
            break;
        case Kind::pattern:
            other.pattern_rectangle(d.x1, d.y1, d.x2, d.y2, d.colour, patterns_[d.first], d.second,
                                    d.third);
            break;
        case Kind::line:
            other.draw_line(d.x1, d.y1, d.x2, d.y2, d.colour, d.width);
            break;
        case Kind::column:
            // y2 is already past the last row, and a line leaves out its end pixel, so drawing
            // downwards paints exactly rows y1 to y2 - 1.
            other.draw_line(d.x1, d.y1, d.x1, d.y2, d.colour, 0);
            break;
        case Kind::polyline:
            other.draw_polyline(points_.data() + d.first, d.count, d.colour, d.width);
            break;
        case Kind::text:
            other.draw_text(d.x1, d.y1, texts_[d.first], d.colour, d.right_aligned);
            break;
        case Kind::pixel:
            other.set_pixel(d.x1, d.y1, d.colour);
            break;
        case Kind::image:
            if (draw_image)
                draw_image(d.x1, d.y1, images_[d.first]);
            break;
        case Kind::removed:
            break;
        }
    }
}

} // namespace quilmor
