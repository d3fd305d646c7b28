// The radial chart.
#include "charts/radial_chart.h"

#include "files/c_format.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quilmor {

namespace {

// The points of a series are computed this many at a time.
constexpr int points_per_chunk = 2048;

// Where the chart places its points on a width x height area.
class RadialGeometry {
  public:
    RadialGeometry(int period, int width, int height, int line_height,
                   const SeriesStatistics& statistics)
        : period_(period), step_(std::atan(1.0) * 8 / period),
          radius_((std::min(width, height) - 2 * line_height) / 2), xc_(width / 2), yc_(height / 2),
          minimum_(statistics.minimum), range_(statistics.range)
    {
        // The sines and cosines of the period's angles, each computed as the point would
        // compute it; for a short period repeated, so that a chunk of points starting at any
        // position reads them in one run.
        if (period_ <= table_limit) {
            const int length = period_ <= points_per_chunk ? period_ + points_per_chunk : period_;
            cosines_.resize(static_cast<std::size_t>(length));
            sines_.resize(static_cast<std::size_t>(length));
            for (int k = 0; k < period_; ++k) {
                const double a = k * step_;
                cosines_[static_cast<std::size_t>(k)] = std::cos(a);
                sines_[static_cast<std::size_t>(k)] = std::sin(a);
            }
            for (int i = period_; i < length; ++i) {
                cosines_[static_cast<std::size_t>(i)] =
                    cosines_[static_cast<std::size_t>(i - period_)];
                sines_[static_cast<std::size_t>(i)] = sines_[static_cast<std::size_t>(i - period_)];
            }
        }
    }

    int radius() const { return radius_; }
    int xc() const { return xc_; }
    int yc() const { return yc_; }

    // Whether every point of a value v for which in_bounds(v) holds lies on the area, at most
    // the radius from the centre on its ray, and farther from the centre the larger v: the
    // radius is not negative and fits on both sides of the centre. Then each coordinate moves
    // away from the centre's (or stays) as the value grows, since every step of the point's
    // arithmetic (the roundings and the truncation of numbers that are not negative) keeps
    // the order of its operands.
    bool rays_in_order(int width, int height) const
    {
        return radius_ >= 0 && radius_ <= xc_ && radius_ <= yc_ && xc_ + radius_ < width &&
               yc_ + radius_ < height && (range_ == 0 || (range_ > 0 && std::isfinite(range_)));
    }

    // Whether v lies within the statistics' bounds (every value, when they are equal): its
    // distance (v - minimum) / range R is from 0 to R.
    bool in_bounds(double v) const
    {
        const double above = v - minimum_;
        return range_ == 0 || (above >= 0 && above <= range_);
    }

    // The point of value v at position k (0 to period - 1) within the period.
    Point point(double v, int k) const
    {
        const double r = range_ == 0 ? radius_ * 0.5 : ((v - minimum_) / range_) * radius_;
        double c = 0;
        double s = 0;
        if (period_ <= table_limit) {
            c = cosines_[static_cast<std::size_t>(k)];
            s = sines_[static_cast<std::size_t>(k)];
        } else {
            const double a = k * step_;
            c = std::cos(a);
            s = std::sin(a);
        }
        return Point{to_pixel(c * r + xc_), to_pixel(yc_ - s * r)};
    }

    // The points of v[0 .. n-1] (n <= points_per_chunk), the first at position k, into xs and
    // ys.
    void points(const double* v, int n, int k, int* xs, int* ys) const
    {
        if (period_ > table_limit) {
            for (int i = 0; i < n; ++i) {
                const Point p = point(v[i], k);
                xs[i] = p.x;
                ys[i] = p.y;
                k = k + 1 == period_ ? 0 : k + 1;
            }
            return;
        }
        for (int i = 0; i < n;) {
            // A run of positions that the tables hold one after the other.
            const int m = period_ <= points_per_chunk ? n : std::min(n - i, period_ - k);
            const double* c = cosines_.data() + k;
            const double* s = sines_.data() + k;
            if (range_ == 0) {
                const double r = radius_ * 0.5;
                for (int t = 0; t < m; ++t) {
                    xs[i + t] = to_pixel(c[t] * r + xc_);
                    ys[i + t] = to_pixel(yc_ - s[t] * r);
                }
            } else {
                for (int t = 0; t < m; ++t) {
                    const double r = ((v[i + t] - minimum_) / range_) * radius_;
                    xs[i + t] = to_pixel(c[t] * r + xc_);
                    ys[i + t] = to_pixel(yc_ - s[t] * r);
                }
            }
            i += m;
            k = 0;
        }
    }

  private:
    static constexpr int table_limit = 1 << 16;

    int period_;
    double step_;
    int radius_;
    int xc_;
    int yc_;
    double minimum_;
    double range_;
    std::vector<double> cosines_;
    std::vector<double> sines_;
};

// Marks the pixels of the line from a towards b (clipped to a width x height area) in a bit mask
// of `words_per_row` words a row.
void trace_line(Point a, Point b, int width, int height, std::uint64_t* bits,
                std::size_t words_per_row)
{
    for_each_line_pixel(a.x, a.y, b.x, b.y, width, height, [&](int x, int y) {
        bits[static_cast<std::size_t>(y) * words_per_row + static_cast<std::size_t>(x) / 64] |=
            std::uint64_t(1) << (x % 64);
    });
}

// Which rectangles of a bit mask (as trace_line marks it) were wholly set when it was last
// built from the mask: a summed table of the set pixels, the count of those above and to the
// left of each corner. The counts are kept modulo 2^16, two bytes a pixel: a rectangle of fewer
// pixels than that is full exactly when its count, taken modulo 2^16, is its number of pixels;
// a larger one is never said to be full. A rectangle said to be full stays full, since a trace
// only ever adds pixels.
class FullRectangles {
  public:
    void build(const std::uint64_t* bits, std::size_t words_per_row, int width, int height)
    {
        width_ = width;
        height_ = height;
        const std::size_t stride = static_cast<std::size_t>(width) + 1;
        table_.assign(stride * (static_cast<std::size_t>(height) + 1), 0);
        for (int y = 0; y < height; ++y) {
            const std::uint64_t* row = bits + static_cast<std::size_t>(y) * words_per_row;
            const std::uint16_t* above = &table_[static_cast<std::size_t>(y) * stride];
            std::uint16_t* here = &table_[static_cast<std::size_t>(y + 1) * stride];
            std::uint16_t run = 0;
            for (int x = 0; x < width; ++x) {
                run = static_cast<std::uint16_t>(
                    run + ((row[static_cast<std::size_t>(x) / 64] >> (x % 64)) & 1));
                here[x + 1] = static_cast<std::uint16_t>(above[x + 1] + run);
            }
        }
    }

    // Whether every pixel on the area of the rectangle with corners a and b (both included) is
    // set, and so every pixel that the line between them marks (nothing, when the rectangle
    // lies off the area).
    bool full(Point a, Point b) const
    {
        if (table_.empty())
            return false;
        const int x0 = std::max(std::min(a.x, b.x), 0);
        const int x1 = std::min(std::max(a.x, b.x) + 1, width_);
        const int y0 = std::max(std::min(a.y, b.y), 0);
        const int y1 = std::min(std::max(a.y, b.y) + 1, height_);
        if (x0 >= x1 || y0 >= y1)
            return true;
        const int pixels = (x1 - x0) * (y1 - y0);
        if (pixels >= 1 << 16)
            return false;
        const std::size_t stride = static_cast<std::size_t>(width_) + 1;
        const auto at = [&](int x, int y) {
            return table_[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)];
        };
        const std::uint16_t count =
            static_cast<std::uint16_t>(at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0));
        return count == pixels;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint16_t> table_;
};

// The segments of a series, each known by its two ends, so that a segment joining the same two
// pixels as another is traced once.
//
// Where the rays are in order (RadialGeometry::rays_in_order) and the record fits in a cache of a
// core (a short period: a bit for each pair of levels of each ray), the segments between points of
// values within the bounds are recorded exactly, and traced once the whole series has been gone
// through. On one ray, a point farther from the centre has neither coordinate nearer to the
// centre's, so two different pixels of the ray lie at different distances |x - xc| + |y - yc| from
// the centre: that distance, the point's level, names its pixel on the ray, and a segment from
// position k to position k + 1 is named by k and its two levels, one bit each. The pixel of each
// level of each ray is kept to trace it by.
//
// Any other segment is traced at once unless a table of recent segments by their end pixels
// holds it; a segment the table has forgotten is only traced once more. (For a long period most
// of them are left out before, where the trace is known to hold their pixels already.)
class SegmentRecord {
  public:
    // One of `pieces` records of one series, which together take a few megabytes at most.
    SegmentRecord(const RadialGeometry& geometry, int period, int width, int height,
                  unsigned pieces)
        : period_(period), xc_(geometry.xc()), yc_(geometry.yc())
    {
        levels_ = 3 * std::max(geometry.radius(), 0) / 2 + 3;
        const double bits = static_cast<double>(period) * levels_ * levels_;
        exact_ = geometry.rays_in_order(width, height) && bits <= exact_bit_limit &&
                 bits * pieces <= all_pieces_bit_limit && width <= 65535 && height <= 65535;
        cached_ = exact_ && bits <= cached_bit_limit;
        if (exact_) {
            pixels_.assign(static_cast<std::size_t>(period) * static_cast<std::size_t>(levels_), 0);
            seen_.assign((static_cast<std::size_t>(bits) + 63) / 64, 0);
        }
    }

    bool exact() const { return exact_; }

    // Whether it records exactly in a record small enough to stay in a core's cache, so that
    // a segment costs it little beside looking its rectangle up in FullRectangles.
    bool cached() const { return cached_; }

    // The level of point p at position k, or -1 when it has none: its value is out of bounds
    // (not `in_bounds`), or nothing is recorded exactly.
    int level(Point p, int k, bool in_bounds)
    {
        if (!exact_ || !in_bounds)
            return -1;
        const int d = std::abs(p.x - xc_) + std::abs(p.y - yc_);
        pixels_[static_cast<std::size_t>(k) * static_cast<std::size_t>(levels_) +
                static_cast<std::size_t>(d)] =
            static_cast<std::uint32_t>(p.x) << 16 | static_cast<std::uint32_t>(p.y);
        return d;
    }

    // Whether the segment from a (at position k, level la) to b (at the next position, level
    // lb) is to be traced now: not when it is recorded for later, nor when the table of recent
    // segments holds it.
    bool trace_now(Point a, Point b, int k, int la, int lb)
    {
        if (la >= 0 && lb >= 0) {
            const std::size_t bit =
                (static_cast<std::size_t>(k) * static_cast<std::size_t>(levels_) +
                 static_cast<std::size_t>(la)) *
                    static_cast<std::size_t>(levels_) +
                static_cast<std::size_t>(lb);
            seen_[bit / 64] |= std::uint64_t(1) << (bit % 64);
            return false;
        }
        const auto fits = [](int c) { return c >= -32768 && c <= 32767; };
        if (!fits(a.x) || !fits(a.y) || !fits(b.x) || !fits(b.y))
            return true;
        const auto part = [](int c) {
            return static_cast<std::uint64_t>(static_cast<std::uint16_t>(c));
        };
        const std::uint64_t key = part(a.x) | part(a.y) << 16 | part(b.x) << 32 | part(b.y) << 48;
        if (key == ~std::uint64_t(0))
            return true;
        if (recent_.empty())
            recent_.assign(std::size_t(1) << recent_bits, ~std::uint64_t(0));
        std::uint64_t& slot =
            recent_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - recent_bits))];
        const bool seen = slot == key;
        slot = key;
        return !seen;
    }

    // Adds the segments that `other` (of the same series, period and area) recorded exactly.
    void merge(const SegmentRecord& other)
    {
        for (std::size_t i = 0; i < pixels_.size(); ++i)
            pixels_[i] |= other.pixels_[i];
        for (std::size_t w = 0; w < seen_.size(); ++w)
            seen_[w] |= other.seen_[w];
    }

    // The words of the exact record, 64 segments each.
    std::size_t words() const { return seen_.size(); }

    // Calls trace(a, b) for each segment recorded exactly in words [begin, end).
    template <class Trace>
    void for_each_recorded(std::size_t begin, std::size_t end, Trace&& trace) const
    {
        const std::size_t levels = static_cast<std::size_t>(levels_);
        for (std::size_t w = begin; w < end; ++w) {
            for (std::uint64_t word = seen_[w]; word != 0; word &= word - 1) {
                const std::size_t bit = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
                const std::size_t from = bit / levels;
                const std::size_t k = from / levels;
                const std::size_t next = k + 1 == static_cast<std::size_t>(period_) ? 0 : k + 1;
                trace(unpacked(pixels_[from]), unpacked(pixels_[next * levels + bit % levels]));
            }
        }
    }

  private:
    static constexpr double exact_bit_limit = 1 << 24;
    static constexpr double all_pieces_bit_limit = 1 << 26;
    static constexpr double cached_bit_limit = 1 << 21;
    static constexpr int recent_bits = 16;

    static Point unpacked(std::uint32_t pixel)
    {
        return {static_cast<int>(pixel >> 16), static_cast<int>(pixel & 0xFFFF)};
    }

    int period_;
    int xc_;
    int yc_;
    int levels_ = 0;
    bool exact_ = false;
    bool cached_ = false;
    // [k * levels_ + d]: x << 16 | y of the one pixel at level d of ray k (0 until it is met:
    // every point of a level is that pixel, so pieces of one series only ever add bits).
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint64_t> seen_; // bit (k * levels_ + la) * levels_ + lb
    std::vector<std::uint64_t> recent_;
};

bool same_bits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

int drawn_count(std::span<const double> values, int count)
{
    return static_cast<int>(std::min(values.size(), static_cast<std::size_t>(std::max(count, 0))));
}

} // namespace

bool RadialTrace::holds(std::span<const double> values, int count, int period,
                        const SeriesStatistics& statistics, int width, int height,
                        int line_height) const
{
    return data_ == values.data() && count_ == drawn_count(values, count) && period_ == period &&
           same_bits(minimum_, statistics.minimum) && same_bits(range_, statistics.range) &&
           width_ == std::max(width, 0) && height_ == std::max(height, 0) &&
           line_height_ == line_height;
}

void RadialTrace::clear()
{
    *this = RadialTrace{};
}

namespace {

// Traces into `bits` the segments from point j to point j + 1 for every stride-th j from first
// below last, but those whose pixels `full` knows to be set already.
void trace_sample(const RadialGeometry& geometry, std::span<const double> values, int period,
                  int first, int last, int stride, int width, int height,
                  const FullRectangles& full, std::uint64_t* bits, std::size_t words_per_row)
{
    for (int j = first; j < last; j += stride) {
        const Point a = geometry.point(values[static_cast<std::size_t>(j)], j % period);
        const Point b = geometry.point(values[static_cast<std::size_t>(j) + 1], (j + 1) % period);
        if ((a.x != b.x || a.y != b.y) && !full.full(a, b))
            trace_line(a, b, width, height, bits, words_per_row);
    }
}

// Goes through the segments from point j to point j + 1 for first <= j < last: records them,
// and traces into `bits` those to be traced now, but those whose pixels `full` knows to be set
// already.
void record_segments(const RadialGeometry& geometry, std::span<const double> values, int period,
                     int first, int last, int width, int height, SegmentRecord& record,
                     const FullRectangles& full, std::uint64_t* bits, std::size_t words_per_row)
{
    int xs[points_per_chunk];
    int ys[points_per_chunk];
    int k = first % period;
    const double first_value = values[static_cast<std::size_t>(first)];
    Point from = geometry.point(first_value, k);
    int from_level = record.level(from, k, geometry.in_bounds(first_value));
    // The table of full rectangles is looked in while it leaves out at least half the segments
    // looked up; else in one chunk of points out of 16 only, to see whether it does again.
    bool look_up = true;
    int looked_up = 0;
    int left_out = 0;
    for (int j = first, chunk = 0; j < last; ++chunk) {
        const int n = std::min(points_per_chunk, last - j);
        const double* v = values.data() + j + 1;
        geometry.points(v, n, k + 1 == period ? 0 : k + 1, xs, ys);
        const bool look = look_up || chunk % 16 == 0;
        for (int i = 0; i < n; ++i) {
            const int next = k + 1 == period ? 0 : k + 1;
            const Point to{xs[i], ys[i]};
            const int to_level = record.level(to, next, record.exact() && geometry.in_bounds(v[i]));
            // A segment within one pixel paints nothing.
            if (to.x != from.x || to.y != from.y) {
                const bool known = look && full.full(from, to);
                looked_up += look;
                left_out += known;
                if (!known && record.trace_now(from, to, k, from_level, to_level))
                    trace_line(from, to, width, height, bits, words_per_row);
            }
            from = to;
            from_level = to_level;
            k = next;
        }
        if (look) {
            look_up = 2 * left_out >= looked_up;
            looked_up = 0;
            left_out = 0;
        }
        j += n;
    }
}

// A long series is traced in a few pieces at once, each into a mask of its own.
constexpr int values_per_piece = 1 << 18;
constexpr unsigned most_pieces = 8;

// Calls body(piece, begin, end) for `pieces` pieces of 0 .. count - 1, each on a thread of its
// own but the first.
template <class Body> void in_pieces(int count, unsigned pieces, const Body& body)
{
    run_pieces(static_cast<std::size_t>(std::max(count, 0)), pieces,
               [&](std::size_t piece, std::size_t begin, std::size_t end) {
                   body(static_cast<unsigned>(piece), static_cast<int>(begin),
                        static_cast<int>(end));
               });
}

} // namespace

void RadialTrace::build(std::span<const double> values, int count, int period,
                        const SeriesStatistics& statistics, int width, int height, int line_height)
{
    clear();
    data_ = values.data();
    count_ = drawn_count(values, count);
    period_ = period;
    minimum_ = statistics.minimum;
    range_ = statistics.range;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    line_height_ = line_height;
    words_per_row_ = (static_cast<std::size_t>(width_) + 63) / 64;
    const std::size_t words = words_per_row_ * static_cast<std::size_t>(height_);
    bits_.assign(words, 0);
    spoke_bits_.assign(words, 0);
    if (period < 1 || width_ == 0 || height_ == 0)
        return;
    const double step = std::atan(1.0) * 8 / period;
    const int radius = (std::min(width_, height_) - 2 * line_height) / 2;
    const Point centre{width_ / 2, height_ / 2};
    for (int k = 0; k < period; ++k) {
        const double a = k * step;
        trace_line(
            {to_pixel(std::cos(a) * radius + centre.x), to_pixel(centre.y - std::sin(a) * radius)},
            centre, width_, height_, spoke_bits_.data(), words_per_row_);
    }
    int spoke_runs = 0;
    for_each_spoke_run([&](const PixelRun&) { ++spoke_runs; });
    spoke_runs_fewer_ = spoke_runs < period;
    if (count_ < 2)
        return;

    const RadialGeometry geometry(period, width_, height_, line_height, statistics);
    // The segments from point j to point j + 1, 0 <= j < count - 1, go in pieces, each piece into
    // a record and a mask of its own; the trace is the union of the masks. Everything a piece
    // needs is had before any thread starts.
    const int segments = count_ - 1;
    const unsigned pieces =
        std::clamp<unsigned>(static_cast<unsigned>(segments / values_per_piece), 1,
                             static_cast<unsigned>(thread_count(most_pieces)));
    std::vector<SegmentRecord> records;
    std::vector<std::vector<std::uint64_t>> masks(pieces - 1);
    for (unsigned p = 0; p < pieces; ++p)
        records.emplace_back(geometry, period, width_, height_, pieces);
    for (std::vector<std::uint64_t>& mask : masks)
        mask.assign(words, 0);
    const auto mask_of = [&](unsigned p) { return p == 0 ? bits_.data() : masks[p - 1].data(); };
    // Segments traced directly cover much of what the others paint again. A sample of them
    // from all over the series is traced first, every 256th and then every 16th, and after each
    // the table of what the trace holds wholly lets every segment within it be left out.
    FullRectangles full;
    const auto gather = [&] {
        for (const std::vector<std::uint64_t>& mask : masks)
            for (std::size_t w = 0; w < words; ++w)
                bits_[w] |= mask[w];
        full.build(bits_.data(), words_per_row_, width_, height_);
    };
    if (!records[0].cached()) {
        for (const int stride : {256, 16}) {
            in_pieces(segments, pieces, [&](unsigned p, int begin, int end) {
                trace_sample(geometry, values, period, begin, end, stride, width_, height_, full,
                             mask_of(p), words_per_row_);
            });
            gather();
        }
    }
    in_pieces(segments, pieces, [&](unsigned p, int begin, int end) {
        record_segments(geometry, values, period, begin, end, width_, height_, records[p], full,
                        mask_of(p), words_per_row_);
    });
    if (records[0].exact()) {
        // The segments recorded by all pieces together, traced in pieces of the record.
        for (unsigned p = 1; p < pieces; ++p)
            records[0].merge(records[p]);
        if (!records[0].cached())
            gather();
        in_pieces(static_cast<int>(records[0].words()), pieces,
                  [&](unsigned p, int begin, int end) {
                      records[0].for_each_recorded(
                          static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                          [&](Point a, Point b) {
                              if (!full.full(a, b))
                                  trace_line(a, b, width_, height_, mask_of(p), words_per_row_);
                          });
                  });
    }
    for (const std::vector<std::uint64_t>& mask : masks)
        for (std::size_t w = 0; w < words; ++w)
            bits_[w] |= mask[w];
}

void draw_radial_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                       int& rotation_index, std::span<const double> values, int count, int period,
                       const SeriesStatistics& statistics, RadialTrace* trace)
{
    if (period < 1)
        return;
    const DrawingScope scope(graph_area);
    count = drawn_count(values, count);
    const int width = graph_area.width();
    const int height = graph_area.height();
    const double step = std::atan(1.0) * 8 / period;
    const int radius = (std::min(width, height) - 2 * settings.line_height) / 2;
    const int xc = width / 2;
    const int yc = height / 2;

    Colour colour = settings.line_colour;
    if (settings.rotate_colours)
        colour = palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];

    const auto draw_spokes = [&] {
        for (int k = 0; k < period; ++k) {
            const double a = k * step;
            draw_line(graph_area, to_pixel(std::cos(a) * radius + xc),
                      to_pixel(yc - std::sin(a) * radius), xc, yc, settings.text_colour, 0);
        }
    };
    if (count >= radial_trace_from) {
        RadialTrace own;
        RadialTrace& kept = trace != nullptr ? *trace : own;
        if (!kept.holds(values, count, period, statistics, width, height, settings.line_height))
            kept.build(values, count, period, statistics, width, height, settings.line_height);
        if (kept.spoke_runs_fewer())
            kept.for_each_spoke_run([&](const PixelRun& run) {
                draw_line(graph_area, run.x, run.y, run.x + run.length, run.y, settings.text_colour,
                          0);
            });
        else
            draw_spokes();
        kept.for_each_run([&](const PixelRun& run) {
            draw_line(graph_area, run.x, run.y, run.x + run.length, run.y, colour, 0);
        });
    } else {
        draw_spokes();
        const RadialGeometry geometry(period, width, height, settings.line_height, statistics);
        for (int i = 0; i + 1 < count; ++i) {
            const Point from = geometry.point(values[static_cast<std::size_t>(i)], i % period);
            const Point to =
                geometry.point(values[static_cast<std::size_t>(i + 1)], (i + 1) % period);
            draw_line(graph_area, from.x, from.y, to.x, to.y, colour, 0);
        }
    }

    fill_window(graph_area, settings.background_colour, 16, settings.background_colour);
    draw_text(graph_area, 2, 2, c_format("Grafico radiale: periodo %i", period),
              settings.text_colour);
}

} // namespace quilmor
