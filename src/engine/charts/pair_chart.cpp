// The XY chart, the correlogram and the cross-correlation chart.
#include "charts/pair_chart.h"

#include "analysis/statistics.h"
#include "charts/chart_scales.h"
#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace quilmor {

namespace {

constexpr Colour red = palette[11];
constexpr Colour blue = palette[9];
constexpr Colour lime = palette[10];
constexpr Colour grey = palette[8];

// The statistics of the first n values of a sequence, as the current series' are computed.
SeriesStatistics statistics_of(std::span<const double> v, std::size_t n)
{
    return compute_statistics(v.data(), static_cast<int>(n));
}

Colour rotated_or(const DrawingSurface& graph_area, int& rotation_index, bool rotate,
                  Colour otherwise)
{
    if (!rotate)
        return otherwise;
    return palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
}

Colour rotated(const DrawingSurface& graph_area, int& rotation_index)
{
    return palette[static_cast<std::size_t>(next_palette_index(graph_area, rotation_index))];
}

// The pixels the lines of a trajectory paint on a width x height surface, gathered as they are
// drawn. A summed table of them over the square (a count per rectangle from the corner) answers
// whether every pixel of a rectangle is gathered; it is built again from time to time, and a
// rectangle full when it was built stays full, since pixels are only ever added.
class TrajectoryPixels {
  public:
    TrajectoryPixels(int width, int height, int left, int top, int right, int bottom)
        : width_(width), height_(height), set_(static_cast<std::size_t>(width) * height),
          left_(std::max(left, 0)), top_(std::max(top, 0)), right_(std::min(right, width)),
          bottom_(std::min(bottom, height))
    {
        if (right_ > left_ && bottom_ > top_)
            table_.assign(static_cast<std::size_t>(right_ - left_ + 1) * (bottom_ - top_ + 1), 0);
        next_build_ = first_build;
    }

    // The line from a towards b (the line rule, its end point left out).
    void line(Point a, Point b)
    {
        if (a.x == b.x && a.y == b.y)
            return;
        if (known_full(a, b))
            return;
        for_each_line_run(a.x, a.y, b.x, b.y, width_, height_, [&](const PixelRun& run) {
            std::uint8_t* at = &set_[static_cast<std::size_t>(run.y) * width_ + run.x];
            if (run.along_x) {
                std::fill(at, at + run.length, std::uint8_t{1});
            } else {
                for (int k = 0; k < run.length; ++k, at += width_)
                    *at = 1;
            }
        });
        extend(a);
        extend(b);
        if (++drawn_ >= next_build_)
            build_table();
    }

    // Paints the gathered pixels in `colour`, row by row, each run of them as one line.
    void paint(DrawingSurface& surface, Colour colour) const
    {
        const int x_end = std::min(max_x_ + 1, width_);
        const int y_end = std::min(max_y_ + 1, height_);
        for (int y = std::max(min_y_, 0); y < y_end; ++y) {
            const std::uint8_t* row = &set_[static_cast<std::size_t>(y) * width_];
            int x = std::max(min_x_, 0);
            while (x < x_end) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < x_end && row[x] != 0)
                    ++x;
                draw_line(surface, start, y, x, y, colour, 0);
            }
        }
    }

  private:
    // Lines drawn before the first table, and the table's cost in lines drawn between builds
    // (at least): a build reads the square once.
    static constexpr std::size_t first_build = 256;

    void extend(Point p)
    {
        min_x_ = std::min(min_x_, p.x);
        max_x_ = std::max(max_x_, p.x);
        min_y_ = std::min(min_y_, p.y);
        max_y_ = std::max(max_y_, p.y);
    }

    bool known_full(Point a, Point b) const
    {
        if (table_.empty())
            return false;
        const int x0 = std::min(a.x, b.x);
        const int x1 = std::max(a.x, b.x) + 1;
        const int y0 = std::min(a.y, b.y);
        const int y1 = std::max(a.y, b.y) + 1;
        if (x0 < left_ || y0 < top_ || x1 > right_ || y1 > bottom_)
            return false;
        const std::size_t stride = static_cast<std::size_t>(right_ - left_ + 1);
        const auto at = [&](int x, int y) {
            return table_[static_cast<std::size_t>(y - top_) * stride +
                          static_cast<std::size_t>(x - left_)];
        };
        const std::uint32_t count = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
        return count == static_cast<std::uint32_t>((x1 - x0) * (y1 - y0));
    }

    void build_table()
    {
        drawn_ = 0;
        if (table_.empty()) {
            next_build_ = static_cast<std::size_t>(-1);
            return;
        }
        const int w = right_ - left_;
        const int h = bottom_ - top_;
        const std::size_t stride = static_cast<std::size_t>(w + 1);
        next_build_ = std::max<std::size_t>(first_build, static_cast<std::size_t>(w) * h / 64);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = &set_[static_cast<std::size_t>(y + top_) * width_ + left_];
            const std::uint32_t* above = &table_[static_cast<std::size_t>(y) * stride];
            std::uint32_t* here = &table_[static_cast<std::size_t>(y + 1) * stride];
            std::uint32_t run = 0;
            for (int x = 0; x < w; ++x) {
                run += row[x];
                here[x + 1] = above[x + 1] + run;
            }
        }
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> set_;
    // The square the table covers, [left_, right_) x [top_, bottom_), and the table of counts
    // of the pixels above and to the left of each corner.
    int left_;
    int top_;
    int right_;
    int bottom_;
    std::vector<std::uint32_t> table_;
    std::size_t drawn_ = 0;
    std::size_t next_build_ = 0;
    int min_x_ = std::numeric_limits<int>::max();
    int max_x_ = std::numeric_limits<int>::min();
    int min_y_ = std::numeric_limits<int>::max();
    int max_y_ = std::numeric_limits<int>::min();
};

void draw_square_plot(DrawingSurface& surface, const ChartSettings& settings, int& rotation_index,
                      const PairChartData& data, std::size_t n, bool lagged, int bottom, int side)
{
    const int L = settings.line_height;
    fill_window(surface, settings.background_colour, 16, settings.background_colour);
    const Colour colour =
        rotated_or(surface, rotation_index, settings.rotate_colours, settings.line_colour);

    const int top = bottom - side;
    const int right = side + 5;
    draw_line(surface, 5, bottom, right, bottom, red, 0);
    draw_line(surface, 5, bottom, 5, top, red, 0);
    draw_line(surface, 5, top, right, top, red, 0);
    draw_line(surface, right, top, right, bottom, red, 0);

    // With one point there is no scale: the frame and the texts only.
    const bool scaled = n > 1;
    SeriesStatistics sx, sy;
    if (scaled) {
        sx = statistics_of(data.x, n);
        sy = statistics_of(data.y, n);
    }
    // A constant side has no scale: its points and its mean line lie on its middle.
    const SquareScale scale{sx.minimum, sx.range, sy.minimum, sy.range, bottom, side};
    const auto x_of = [&](double v) { return scale.x_of(v); };
    const auto y_of = [&](double v) { return scale.y_of(v); };
    if (scaled) {
        if (sx.minimum < 0 && 0 < sx.maximum) {
            const int x = to_pixel(5 - (side * sx.minimum) / sx.range);
            draw_line(surface, x, top, x, bottom, blue, 0);
        }
        if (sy.minimum < 0 && 0 < sy.maximum) {
            const int y = to_pixel(bottom + (side * sy.minimum) / sy.range);
            draw_line(surface, 5, y, right, y, blue, 0);
        }
        const int mean_x = sx.range == 0 ? x_of(sx.mean)
                                         : to_pixel(5 + ((sx.mean - sx.minimum) * side) / sx.range);
        draw_line(surface, mean_x, top, mean_x, bottom, lime, 0);
        const int mean_y = sy.range == 0
                               ? y_of(sy.mean)
                               : to_pixel(bottom - ((sy.mean - sy.minimum) * side) / sy.range);
        draw_line(surface, 5, mean_y, right, mean_y, lime, 0);
    }

    draw_text(surface, 2, 2, lagged ? "Correlogramma" : "GraficoXY", colour);
    draw_text(surface, side, 2, data.y_label, colour);
    draw_text(surface, 5, L + 5 + side, data.x_label, colour);

    if (scaled)
        draw_trajectory(surface, scale, std::span<const double>(data.x.data(), n),
                        std::span<const double>(data.y.data(), n), colour,
                        n >= trajectory_merged_from);
}

void draw_bars(DrawingSurface& surface, const std::vector<double>& r, int bottom, int side,
               int width, int sign, Colour colour)
{
    const int centre = width / 2 + 5;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const int x = centre + sign * ((width * static_cast<int>(i)) / 80);
        draw_line(surface, x, bottom - side / 2, x, to_pixel(bottom - (r[i] + 1) * side * 0.5),
                  colour, 1);
    }
}

void draw_cross_correlation(DrawingSurface& surface, const ChartSettings& settings,
                            int& rotation_index, const PairChartData& data, std::size_t n,
                            int bottom, int side, int width)
{
    const int L = settings.line_height;
    const int lags = n <= 39 ? static_cast<int>(n) : 40;
    const std::span<const double> x(data.x.data(), n);
    const std::span<const double> y(data.y.data(), n);

    const Colour left_colour =
        rotated_or(surface, rotation_index, settings.rotate_colours, settings.line_colour);
    draw_text(surface, 10, L + 5 + side, c_format("%s[t]<-[t-i]", data.y_label.c_str()),
              left_colour);
    const CrossCorrelations r = cross_correlations(x, y, lags);
    draw_bars(surface, r.left, bottom, side, width, -1, left_colour);

    const Colour right_colour = rotated(surface, rotation_index);
    draw_bars(surface, r.right, bottom, side, width, +1, right_colour);
    draw_text(surface, width - 97, L + 5 + side, c_format("[t-i]->%s[t]", data.x_label.c_str()),
              right_colour);

    const Colour title_colour = rotated(surface, rotation_index);
    draw_text(surface, 2, 2, "Correlazione incrociata", title_colour);
    draw_text(surface, width / 2 + 3, bottom + 2, "0", title_colour);

    const int middle = bottom - side / 2;
    const double band = side / std::sqrt(static_cast<double>(n));
    const int below = to_pixel(middle + band);
    const int above = to_pixel(middle - band);
    draw_line(surface, 5, below, width + 5, below, grey, 0);
    draw_line(surface, 5, above, width + 5, above, grey, 0);

    const int centre = width / 2 + 5;
    draw_line(surface, centre, bottom, centre, bottom - side, red, 0);
    draw_line(surface, 5, middle, width + 5, middle, red, 0);
    draw_line(surface, 5, bottom, width + 5, bottom, red, 0);
    draw_line(surface, 5, bottom - side, width + 5, bottom - side, red, 0);

    const int label_x = width - settings.char_width - 8;
    draw_text(surface, label_x, bottom - side + 1, "+1", blue);
    draw_text(surface, label_x, bottom - L, "-1", blue);
}

} // namespace

int SquareScale::x_of(double v) const
{
    return x_range == 0 ? to_pixel(5 + side * 0.5)
                        : to_pixel(((v - x_minimum) * side) / x_range + 5);
}

int SquareScale::y_of(double v) const
{
    return y_range == 0 ? to_pixel(bottom - side * 0.5)
                        : to_pixel(bottom - ((v - y_minimum) * side) / y_range);
}

void draw_trajectory(DrawingSurface& surface, const SquareScale& scale, std::span<const double> x,
                     std::span<const double> y, Colour colour, bool merged)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return;
    const DrawingScope scope(surface);
    if (!merged) {
        for (std::size_t i = 0; i + 1 < n; ++i)
            draw_line(surface, scale.x_of(x[i]), scale.y_of(y[i]), scale.x_of(x[i + 1]),
                      scale.y_of(y[i + 1]), colour, 0);
        return;
    }
    TrajectoryPixels pixels(surface.width(), surface.height(), 5, scale.bottom - scale.side,
                            scale.side + 6, scale.bottom + 1);
    Point from{scale.x_of(x[0]), scale.y_of(y[0])};
    for (std::size_t i = 1; i < n; ++i) {
        const Point to{scale.x_of(x[i]), scale.y_of(y[i])};
        pixels.line(from, to);
        from = to;
    }
    pixels.paint(surface, colour);
}

bool make_correlogram_data(std::span<const double> values, int series_count, std::string_view name,
                           PairChartData& data)
{
    const std::size_t count =
        std::min(values.size(), static_cast<std::size_t>(std::max(series_count, 0)));
    if (count <= 2)
        return false;
    data.x.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count - 1));
    data.y.assign(values.begin() + 1, values.begin() + static_cast<std::ptrdiff_t>(count));
    data.x_label = std::string(name) + "[t-1]";
    data.y_label = std::string(name) + "[t]";
    return true;
}

namespace {

// The sums of the cross-correlation, left[i] over j from n - 1 down to i of da[j] db[j - i] and
// right[i] of db[j] da[j - i] (da, db the deviations a - ma, b - mb), each added up in that
// order of j, so to the bit the sums the definition writes; one pass over the values serves
// every lag of both sides. The deviations of a block of values and the lags before it are
// taken once into buffers, and each j adds its products to all lags together, which the
// compiler can keep in vector registers: the lags' accumulators are kept in reverse, lag i at
// Lags - 1 - i, so that they meet the deviations in the order of the buffers.
template <std::size_t Lags>
void lagged_sums_of(const double* a, double ma, const double* b, double mb, std::size_t n,
                    double* left, double* right)
{
    constexpr std::size_t block = 4096;
    constexpr std::size_t before = Lags - 1;
    double left_r[Lags] = {};
    double right_r[Lags] = {};
    std::vector<double> da(block + before);
    std::vector<double> db(block + before);
    // j from n - 1 down to Lags - 1, every lag present, block by block from the end.
    std::size_t hi = n;
    while (hi > before) {
        const std::size_t lo = hi - before > block ? hi - block : before;
        const std::size_t first = lo - before;
        for (std::size_t m = 0; m < hi - first; ++m) {
            da[m] = a[first + m] - ma;
            db[m] = b[first + m] - mb;
        }
        for (std::size_t j = hi; j-- > lo;) {
            const std::size_t w = j - lo; // buffer index of value j - (Lags - 1)
            const double dj_a = da[w + before];
            const double dj_b = db[w + before];
            for (std::size_t k = 0; k < Lags; ++k) {
                left_r[k] += dj_a * db[w + k];
                right_r[k] += dj_b * da[w + k];
            }
        }
        hi = lo;
    }
    for (std::size_t i = 0; i < Lags; ++i) {
        left[i] = left_r[before - i];
        right[i] = right_r[before - i];
    }
    // j from Lags - 2 down to 0: the lags up to j.
    for (std::size_t j = std::min(n, before); j-- > 0;)
        for (std::size_t i = 0; i <= j; ++i) {
            left[i] += (a[j] - ma) * (b[j - i] - mb);
            right[i] += (b[j] - mb) * (a[j - i] - ma);
        }
}

// The same for any number of lags, one lag at a time: for the short sequences that have fewer
// than the chart's 40.
void lagged_sums_one_by_one(const double* a, double ma, const double* b, double mb, std::size_t n,
                            std::size_t lags, double* left, double* right)
{
    for (std::size_t i = 0; i < lags; ++i) {
        double l = 0;
        double r = 0;
        for (std::size_t j = n - 1;; --j) {
            l += (a[j] - ma) * (b[j - i] - mb);
            r += (b[j] - mb) * (a[j - i] - ma);
            if (j == i)
                break;
        }
        left[i] = l;
        right[i] = r;
    }
}

constexpr std::size_t chart_lags = 40;

} // namespace

CrossCorrelations cross_correlations(std::span<const double> x, std::span<const double> y, int lags)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2 || lags <= 0)
        return {};
    const SeriesStatistics sx = statistics_of(x, n);
    const SeriesStatistics sy = statistics_of(y, n);
    const double product = sx.sum_sq_dev * sy.sum_sq_dev;
    if (!(product > 0))
        return {};
    const double norm = std::sqrt(product);
    const std::size_t count = std::min(static_cast<std::size_t>(lags), n);
    CrossCorrelations r;
    r.left.resize(count);
    r.right.resize(count);
    if (count == chart_lags && n >= chart_lags)
        lagged_sums_of<chart_lags>(x.data(), sx.mean, y.data(), sy.mean, n, r.left.data(),
                                   r.right.data());
    else
        lagged_sums_one_by_one(x.data(), sx.mean, y.data(), sy.mean, n, count, r.left.data(),
                               r.right.data());
    for (std::size_t i = 0; i < count; ++i) {
        r.left[i] /= norm;
        r.right[i] /= norm;
    }
    return r;
}

std::vector<double> cross_correlation_coefficients(std::span<const double> x,
                                                   std::span<const double> y, int lags)
{
    return cross_correlations(x, y, lags).left;
}

void draw_pair_chart(DrawingSurface& graph_area, const ChartSettings& settings, int& rotation_index,
                     const PairChartData& data, bool lagged, bool cross)
{
    const std::size_t n = std::min(data.x.size(), data.y.size());
    if (n == 0)
        return;
    if (settings.scales) {
        draw_pair_chart_with_scales(graph_area, settings, rotation_index, data, lagged, cross);
        return;
    }
    const int L = settings.line_height;
    const int width = graph_area.width();
    int bottom = graph_area.height() - L - 5;
    int side = bottom - (L + 5);

    if (cross) {
        if (n > 2)
            draw_cross_correlation(graph_area, settings, rotation_index, data, n, bottom, side,
                                   width - 10);
        return;
    }
    if (!(width - 10 > bottom)) {
        bottom = width - 10;
        side = bottom - (L + 5);
    }
    draw_square_plot(graph_area, settings, rotation_index, data, n, lagged, bottom, side);
}

} // namespace quilmor
