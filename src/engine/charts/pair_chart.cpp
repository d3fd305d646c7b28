// The XY chart, the correlogram and the cross-correlation chart.
#include "charts/pair_chart.h"

#include "analysis/statistics.h"
#include "charts/chart_scales.h"
#include "charts/primitives.h"
#include "files/c_format.h"
#include "files/huge_pages.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace quilmor {

// What the square plot reads and keeps of a correlogram's trace; the statistics are the plot's
// own (minimum, maximum, range, mean of X and of Y).
struct CorrelogramTraceAccess {
    template <typename Statistics>
    static void statistics(const CorrelogramTrace& trace, Statistics& sx, Statistics& sy)
    {
        sx = {trace.x_statistics_[0], trace.x_statistics_[1], trace.x_statistics_[2],
              trace.x_statistics_[3]};
        sy = {trace.y_statistics_[0], trace.y_statistics_[1], trace.y_statistics_[2],
              trace.y_statistics_[3]};
    }

    static const std::vector<PixelRun>& runs(const CorrelogramTrace& trace) { return trace.runs_; }

    static bool has_statistics(const CorrelogramTrace& trace) { return trace.located_; }

    template <typename Statistics>
    static void keep_statistics(CorrelogramTrace& trace, const Statistics& sx, const Statistics& sy)
    {
        const double x_statistics[4] = {sx.minimum, sx.maximum, sx.range, sx.mean};
        const double y_statistics[4] = {sy.minimum, sy.maximum, sy.range, sy.mean};
        std::copy(std::begin(x_statistics), std::end(x_statistics), trace.x_statistics_);
        std::copy(std::begin(y_statistics), std::end(y_statistics), trace.y_statistics_);
        trace.located_ = true;
    }

    static void keep(CorrelogramTrace& trace, int width, int height, int line_height,
                     std::vector<PixelRun>&& runs)
    {
        trace.width_ = width;
        trace.height_ = height;
        trace.line_height_ = line_height;
        trace.runs_ = std::move(runs);
        trace.runs_.shrink_to_fit();
        trace.built_ = true;
    }
};

namespace {

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

void CorrelogramTrace::follow(std::span<const double> values, int count,
                              const SeriesStatistics& statistics)
{
    if (data_ == values.data() && count_ == count && same_bits(minimum_, statistics.minimum) &&
        same_bits(range_, statistics.range) && same_bits(mean_, statistics.mean))
        return;
    clear();
    data_ = values.data();
    count_ = count;
    minimum_ = statistics.minimum;
    range_ = statistics.range;
    mean_ = statistics.mean;
}

bool CorrelogramTrace::holds(int width, int height, int line_height) const
{
    return built_ && width_ == width && height_ == height && line_height_ == line_height;
}

void CorrelogramTrace::clear()
{
    *this = CorrelogramTrace{};
}

namespace {

// Two doubles added and multiplied lane by lane, each lane as a double on its own.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));

Pair pair_at(const double* p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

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

// Values a thread computes the statistics of at least.
constexpr std::size_t statistics_per_part = std::size_t{1} << 18;

// The statistics of the first n values of x and of y, each on a thread of its own when they
// are long: `take` (x or y, n, result) computes one of them.
template <typename Result, typename Take>
void both_on_threads(std::span<const double> x, std::span<const double> y, std::size_t n,
                     Result& rx, Result& ry, Take take)
{
    const std::size_t parts = std::min<std::size_t>(2, pass_parts(2 * n, statistics_per_part));
    run_parts(parts, [&](std::size_t k) {
        if (k == 0)
            take(x, n, rx);
        if (k == 1 || parts == 1)
            take(y, n, ry);
    });
}

void statistics_of_both(std::span<const double> x, std::span<const double> y, std::size_t n,
                        SeriesStatistics& sx, SeriesStatistics& sy)
{
    both_on_threads(x, y, n, sx, sy,
                    [](std::span<const double> v, std::size_t count, SeriesStatistics& s) {
                        s = statistics_of(v, count);
                    });
}

// What the square plot takes of the statistics of a sequence: its minimum, maximum, range and
// mean, those of compute_statistics to the bit, from the first of its passes (locate_series)
// alone.
struct PlotStatistics {
    double minimum = 0;
    double maximum = 0;
    double range = 0;
    double mean = 0;
};

void plot_statistics_of_both(std::span<const double> x, std::span<const double> y, std::size_t n,
                             PlotStatistics& sx, PlotStatistics& sy)
{
    both_on_threads(
        x, y, n, sx, sy, [](std::span<const double> v, std::size_t count, PlotStatistics& s) {
            const SeriesLocation located = locate_series(v.data(), static_cast<int>(count));
            s.minimum = located.minimum;
            s.maximum = located.maximum;
            s.range = located.maximum - located.minimum;
            s.mean = located.mean;
        });
}

// Products of the cross-correlation a thread adds at least (a value times a group of lags).
constexpr std::size_t lagged_products_per_part = std::size_t{1} << 19;

// The memory the copies of a trajectory's pixels for its threads may take at most.
constexpr std::size_t trajectory_copy_budget = std::size_t{32} << 20;

// Points of a trajectory a thread gathers at least.
constexpr std::size_t trajectory_points_per_part = std::size_t{1} << 16;

// The pixels the lines of a trajectory paint on a width x height surface, gathered as they are
// drawn. A summed table of them over the square (a count per rectangle from the corner) answers
// whether every pixel of a rectangle is gathered; it is built again from time to time, and a
// rectangle full when it was built stays full, since pixels are only ever added.
class alignas(64) TrajectoryPixels {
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
        // A short line costs less to set than to look up.
        const bool short_line = std::abs(b.x - a.x) <= 4 && std::abs(b.y - a.y) <= 4;
        if (!short_line) {
            ++looked_up_;
            if (known_full(a, b)) {
                ++known_;
                return;
            }
        }
        const LineSteps steps = line_steps(a.x, a.y, b.x, b.y, width_, height_);
        set_steps(steps);
        extend(a);
        extend(b);
        drawn_ += static_cast<std::size_t>(steps.last - steps.first);
        if (drawn_ >= next_build_)
            build_table();
    }

    // Whether the ends of every line gathered lie inside the surface, and so all their pixels.
    bool inside() const
    {
        return min_x_ > max_x_ ||
               (min_x_ >= 0 && min_y_ >= 0 && max_x_ < width_ && max_y_ < height_);
    }

    // The memory it takes.
    std::size_t bytes() const
    {
        return set_.size() * sizeof(std::uint8_t) + table_.size() * sizeof(std::uint32_t);
    }

    // Adds the pixels `other` (of the same surface) gathered.
    void take(const TrajectoryPixels& other)
    {
        for (std::size_t k = 0; k < set_.size(); ++k)
            set_[k] |= other.set_[k];
        min_x_ = std::min(min_x_, other.min_x_);
        max_x_ = std::max(max_x_, other.max_x_);
        min_y_ = std::min(min_y_, other.min_y_);
        max_y_ = std::max(max_y_, other.max_y_);
    }

    // Adds the runs of the gathered pixels to `runs`, row by row from the top, from the left
    // within a row.
    void runs(std::vector<PixelRun>& runs) const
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
                runs.push_back(PixelRun{start, y, x - start, true});
            }
        }
    }

    // Sets the pixels of the steps of a line inside the surface: the line rule as
    // for_each_line_run steps it, one pixel at a time, the other coordinate moving on without
    // a branch.
    void set_steps(const LineSteps& line)
    {
        if (line.first >= line.last)
            return;
        const long long two_steps = 2 * line.steps;
        const long long two_delta = 2 * line.minor_delta;
        // At step 0 the other coordinate is minor_start, with remainder -steps.
        const int minor = line.first == 0 ? line.minor_start : line.minor_at(line.first);
        long long r = two_delta * line.first - line.steps -
                      two_steps * (static_cast<long long>(minor) - line.minor_start);
        const int major = line.major_at(line.first);
        const std::ptrdiff_t row = width_;
        std::uint8_t* const set = set_.data();
        std::ptrdiff_t at = line.along_x ? minor * row + major : major * row + minor;
        const std::ptrdiff_t major_step = line.along_x ? line.major_sign : line.major_sign * row;
        const std::ptrdiff_t minor_unit = line.along_x ? row : 1;
        const long long count = line.last - line.first;
        if (two_delta >= 0) {
            // r in (-2 steps, 0]: past 0 the other coordinate moves on.
            for (long long t = 0; t < count; ++t) {
                set[at] = 1;
                at += major_step;
                r += two_delta;
                const bool moves = r > 0;
                at += moves ? minor_unit : 0;
                r -= moves ? two_steps : 0;
            }
        } else {
            for (long long t = 0; t < count; ++t) {
                set[at] = 1;
                at += major_step;
                r += two_delta;
                const bool moves = r <= -two_steps;
                at -= moves ? minor_unit : 0;
                r += moves ? two_steps : 0;
            }
        }
    }

    // Builds the table of what is gathered now.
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
        // While the table lets most lines be left out it is built as often as it pays; while
        // it does not (lines that cross pixels never gathered), ever less often.
        if (looked_up_ > 0 && known_ * 2 < looked_up_)
            spacing_ = std::min(spacing_ + 1, 20);
        else if (spacing_ > 0)
            --spacing_;
        looked_up_ = 0;
        known_ = 0;
        next_build_ = std::max<std::size_t>(first_build, static_cast<std::size_t>(w) * h / 8)
                      << spacing_;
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

  private:
    // Pixels set before the first table; between builds, at least as many as the square has
    // pixels over eight, so that a build, which reads the square once, costs little beside the
    // lines.
    static constexpr std::size_t first_build = 4096;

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
    std::size_t drawn_ = 0;     // pixels set since the last build
    std::size_t looked_up_ = 0; // lines looked up in the table since the last build
    std::size_t known_ = 0;     // of which it showed to add nothing
    int spacing_ = 0;           // builds are spaced by 2^spacing_ times the least
    std::size_t next_build_ = 0;
    int min_x_ = std::numeric_limits<int>::max();
    int max_x_ = std::numeric_limits<int>::min();
    int min_y_ = std::numeric_limits<int>::max();
    int max_y_ = std::numeric_limits<int>::min();
};

// Paints each run as one line from its start to its end.
void paint_runs(DrawingSurface& surface, const std::vector<PixelRun>& runs, Colour colour)
{
    for (const PixelRun& run : runs)
        draw_line(surface, run.x, run.y, run.x + run.length, run.y, colour, 0);
}

// Gathers the trajectory's pixels as draw_trajectory merged does, their runs into `runs`:
// false (and `runs` left as it was) when a point lies off the surface.
bool gather_trajectory(const DrawingSurface& surface, const SquareScale& scale,
                       std::span<const double> x, std::span<const double> y,
                       std::vector<PixelRun>& runs);

void draw_square_plot(DrawingSurface& surface, const ChartSettings& settings, int& rotation_index,
                      const PairChartData& data, std::size_t n, bool lagged, int bottom, int side,
                      CorrelogramTrace* trace)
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
    PlotStatistics sx, sy;
    // A long trajectory's statistics and pixels are kept for its repaints at this size.
    const bool kept = trace != nullptr && scaled && n >= trajectory_merged_from;
    const bool reused = kept && trace->holds(surface.width(), surface.height(), L);
    // The statistics serve every size.
    if (kept && CorrelogramTraceAccess::has_statistics(*trace)) {
        CorrelogramTraceAccess::statistics(*trace, sx, sy);
    } else if (scaled) {
        plot_statistics_of_both(data.x, data.y, n, sx, sy);
        if (kept)
            CorrelogramTraceAccess::keep_statistics(*trace, sx, sy);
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

    if (!scaled)
        return;
    const std::span<const double> x(data.x.data(), n);
    const std::span<const double> y(data.y.data(), n);
    if (reused) {
        paint_runs(surface, CorrelogramTraceAccess::runs(*trace), colour);
    } else if (kept) {
        std::vector<PixelRun> runs;
        if (gather_trajectory(surface, scale, x, y, runs)) {
            paint_runs(surface, runs, colour);
            CorrelogramTraceAccess::keep(*trace, surface.width(), surface.height(), L,
                                         std::move(runs));
        } else {
            draw_trajectory(surface, scale, x, y, colour, false);
        }
    } else {
        draw_trajectory(surface, scale, x, y, colour, n >= trajectory_merged_from);
    }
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
                            int bottom, int side, int width, const CrossCorrelations* kept)
{
    const int L = settings.line_height;
    const int lags = n <= 39 ? static_cast<int>(n) : 40;
    const std::span<const double> x(data.x.data(), n);
    const std::span<const double> y(data.y.data(), n);

    const Colour left_colour =
        rotated_or(surface, rotation_index, settings.rotate_colours, settings.line_colour);
    draw_text(surface, 10, L + 5 + side, c_format("%s[t]<-[t-i]", data.y_label.c_str()),
              left_colour);
    CrossCorrelations computed;
    if (kept == nullptr)
        computed = cross_correlations(x, y, lags);
    const CrossCorrelations& r = kept != nullptr ? *kept : computed;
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

void draw_trajectory(DrawingSurface& surface, const SquareScale& scale, std::span<const double> x,
                     std::span<const double> y, Colour colour, bool merged)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return;
    const DrawingScope scope(surface);
    std::vector<PixelRun> runs;
    if (merged && gather_trajectory(surface, scale, x, y, runs)) {
        paint_runs(surface, runs, colour);
        return;
    }
    // Unmerged, or points off the surface (values that are not finite): what is clipped away
    // is the surface's business, so the lines are drawn on it one by one.
    for (std::size_t i = 0; i + 1 < n; ++i)
        draw_line(surface, scale.x_of(x[i]), scale.y_of(y[i]), scale.x_of(x[i + 1]),
                  scale.y_of(y[i + 1]), colour, 0);
}

namespace {

// out[m] = the pixel of v[m] on one side of the square, as SquareScale::x_of (`sign` +1, `origin`
// 5) or y_of (`sign` -1, `origin` the bottom) computes it, for m < count.
void pixel_coordinates(const double* v, std::size_t count, double minimum, double range, int side,
                       int origin, int sign, int* out)
{
    if (range == 0) {
        const int middle = to_pixel(origin + sign * (side * 0.5));
        std::fill(out, out + count, middle);
        return;
    }
    const double o = origin;
    const double s = side;
    // Two at a time, lane by lane the operations of x_of and y_of: the same bits.
    constexpr double far = 16777216.0;
    const Pair low = {-far, -far};
    const Pair high = {far, far};
    const Pair offset = {o, o};
    const Pair lowest = {minimum, minimum};
    const Pair scale = {s, s};
    const Pair divisor = {range, range};
    std::size_t m = 0;
    for (; m + 2 <= count; m += 2) {
        const Pair scaled = ((pair_at(v + m) - lowest) * scale) / divisor;
        const Pair position = sign > 0 ? scaled + offset : offset - scaled;
        const Pair above = position > low ? position : low; // not a number: -far
        const Pair held = above > high ? high : above;
        out[m] = static_cast<int>(held[0]);
        out[m + 1] = static_cast<int>(held[1]);
    }
    for (; m < count; ++m)
        out[m] = sign > 0 ? to_pixel(((v[m] - minimum) * s) / range + o)
                          : to_pixel(o - ((v[m] - minimum) * s) / range);
}

bool gather_trajectory(const DrawingSurface& surface, const SquareScale& scale,
                       std::span<const double> x, std::span<const double> y,
                       std::vector<PixelRun>& runs)
{
    // The pixels are the union of the lines, whatever order they are drawn in. First every
    // 4096th, 256th and 16th line: lines from all over the data that soon cover most of what
    // the rest paint again, which then adds nothing and is known to add nothing.
    const std::size_t n = std::min(x.size(), y.size());
    TrajectoryPixels base(surface.width(), surface.height(), 5, scale.bottom - scale.side,
                          scale.side + 6, scale.bottom + 1);
    const auto point = [&](std::size_t i) { return Point{scale.x_of(x[i]), scale.y_of(y[i])}; };
    for (const std::size_t stride : {4096, 256, 16}) {
        for (std::size_t i = 0; i + 1 < n; i += stride)
            base.line(point(i), point(i + 1));
        base.build_table();
    }
    // Then every line, in parts, each gathered on a thread of its own from what the first
    // lines gathered: part 0 into them, the others into copies, as many as a few tens of
    // megabytes hold (a copy takes a byte a pixel of the surface and four a pixel of the square).
    const std::size_t copy_bytes = base.bytes();
    const std::size_t parts =
        std::min(pass_parts(n - 1, trajectory_points_per_part),
                 1 + trajectory_copy_budget / std::max<std::size_t>(copy_bytes, 1));
    std::vector<TrajectoryPixels> copies(parts - 1, base);
    run_parts(parts, [&](std::size_t k) {
        const std::size_t first = (n - 1) * k / parts;
        const std::size_t last = (n - 1) * (k + 1) / parts;
        TrajectoryPixels& pixels = k == 0 ? base : copies[k - 1];
        // The points a block at a time, their coordinates in one pass of each (a loop the
        // compiler runs a few lanes at a time), then the lines between them.
        constexpr std::size_t block = 1024;
        int xs[block];
        int ys[block];
        Point from = point(first);
        for (std::size_t lo = first + 1; lo <= last; lo += block) {
            const std::size_t count = std::min(block, last + 1 - lo);
            pixel_coordinates(x.data() + lo, count, scale.x_minimum, scale.x_range, scale.side, 5,
                              +1, xs);
            pixel_coordinates(y.data() + lo, count, scale.y_minimum, scale.y_range, scale.side,
                              scale.bottom, -1, ys);
            for (std::size_t m = 0; m < count; ++m) {
                const Point to{xs[m], ys[m]};
                pixels.line(from, to);
                from = to;
            }
        }
    });
    for (const TrajectoryPixels& copy : copies)
        base.take(copy);
    if (!base.inside())
        return false;
    base.runs(runs);
    return true;
}

} // namespace

bool make_correlogram_data(std::span<const double> values, int series_count, std::string_view name,
                           PairChartData& data)
{
    const std::size_t count =
        std::min(values.size(), static_cast<std::size_t>(std::max(series_count, 0)));
    if (count <= 2)
        return false;
    // The storage the data holds when it fits (its pages touched already), else fresh storage
    // on huge pages: copying 10^7 values into it costs a few page faults, not tens of thousands.
    const auto room = [&](std::vector<double>& v) {
        v.clear();
        if (v.capacity() >= count - 1 && v.capacity() / 2 <= count - 1)
            return;
        v.shrink_to_fit();
        reserve_on_huge_pages(v, count - 1);
    };
    room(data.x);
    room(data.y);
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
// every lag of both sides. The deviations of a block of values and of the lags before it are
// taken once into buffers; over a block, a group of lags at a time adds each j's products, its
// sums held in registers. The sums are kept in reverse, lag i at Lags - 1 - i, so that they
// meet the deviations in the order of the buffers.

// One side's sums over the block of j from hi - 1 down to lo: sums[k] += d[j] e[j - (Lags - 1) +
// k] for the group of 2 x sizeof...(K) lags from k0, the buffers d and e starting at value
// lo - (Lags - 1). The group's sums are named one by one so that they stay in registers; each is
// still added in the order of j.
template <std::size_t Lags, std::size_t... K>
void add_lagged_products(const double* d, const double* e, std::size_t lo, std::size_t hi,
                         double* sums, std::size_t k0, std::index_sequence<K...>)
{
    constexpr std::size_t before = Lags - 1;
    {
        Pair s[] = {pair_at(sums + k0 + 2 * K)...};
        for (std::size_t j = hi; j-- > lo;) {
            const double* w = e + (j - lo + k0);
            const double dj = d[j - lo + before];
            const Pair dj2 = {dj, dj};
            ((s[K] += dj2 * pair_at(w + 2 * K)), ...);
        }
        ((std::memcpy(sums + k0 + 2 * K, &s[K], sizeof(Pair))), ...);
    }
}

template <std::size_t Lags>
void lagged_sums_of(const double* a, double ma, const double* b, double mb, std::size_t n,
                    double* left, double* right)
{
    constexpr std::size_t block = 4096;
    constexpr std::size_t before = Lags - 1;
    // Lags at a time, their sums held in registers: 8 groups, for as many threads.
    constexpr std::size_t group = 10;
    static_assert(Lags % group == 0);
    constexpr std::size_t groups = Lags / group;
    double left_r[Lags] = {};
    double right_r[Lags] = {};
    // Each group of lags of each side on a thread of its own when the sequences are long: the
    // sums of one lag are all added on one thread, in the same order.
    const std::size_t parts =
        std::min(pass_parts(2 * groups * n, lagged_products_per_part), 2 * groups);
    run_parts(parts, [&](std::size_t part) {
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
            for (std::size_t task = part; task < 2 * groups; task += parts) {
                const bool left_side = task < groups;
                const std::size_t k0 = (task % groups) * group;
                if (left_side)
                    add_lagged_products<Lags>(da.data(), db.data(), lo, hi, left_r, k0,
                                              std::make_index_sequence<group / 2>());
                else
                    add_lagged_products<Lags>(db.data(), da.data(), lo, hi, right_r, k0,
                                              std::make_index_sequence<group / 2>());
            }
            hi = lo;
        }
    });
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
    SeriesStatistics sx;
    SeriesStatistics sy;
    statistics_of_both(x, y, n, sx, sy);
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

void draw_pair_chart(DrawingSurface& graph_area, const ChartSettings& settings, int& rotation_index,
                     const PairChartData& data, bool lagged, bool cross, CorrelogramTrace* trace,
                     const CrossCorrelations* correlations)
{
    const std::size_t n = std::min(data.x.size(), data.y.size());
    if (n == 0)
        return;
    // One painter for the whole chart.
    const DrawingScope scope(graph_area);
    if (settings.scales) {
        draw_pair_chart_with_scales(graph_area, settings, rotation_index, data, lagged, cross,
                                    trace, correlations);
        return;
    }
    const int L = settings.line_height;
    const int width = graph_area.width();
    int bottom = graph_area.height() - L - 5;
    int side = bottom - (L + 5);

    if (cross) {
        if (n > 2)
            draw_cross_correlation(graph_area, settings, rotation_index, data, n, bottom, side,
                                   width - 10, correlations);
        return;
    }
    if (!(width - 10 > bottom)) {
        bottom = width - 10;
        side = bottom - (L + 5);
    }
    draw_square_plot(graph_area, settings, rotation_index, data, n, lagged, bottom, side, trace);
}

CrossCorrelations pair_cross_correlations(const PairChartData& data)
{
    const std::size_t n = std::min(data.x.size(), data.y.size());
    const int lags = n <= 39 ? static_cast<int>(n) : 40;
    return cross_correlations(std::span<const double>(data.x.data(), n),
                              std::span<const double>(data.y.data(), n), lags);
}

SurfaceMetrics surface_metrics(const DrawingSurface& surface)
{
    return {surface.width(), surface.height(), surface.line_height(), surface.char_width(),
            surface.number_char_width()};
}

namespace {

// A surface of given metrics that keeps no pixel: a chart drawn on it computes what it keeps
// (a trace) and paints nothing. Every pixel reads as the background.
class BlankSurface final : public DrawingSurface {
  public:
    BlankSurface(const SurfaceMetrics& metrics, Colour background)
        : metrics_(metrics), background_(background)
    {
    }
    int width() const override { return metrics_.width; }
    int height() const override { return metrics_.height; }
    int line_height() const override { return metrics_.line_height; }
    int char_width() const override { return metrics_.char_width; }
    int number_char_width() const override { return metrics_.number_char_width; }
    void fill_rectangle(int, int, int, int, Colour, Colour) override {}
    void hatch_rectangle(int, int, int, int, Colour, Colour, Colour) override {}
    void pattern_rectangle(int, int, int, int, Colour, const Pattern8&, Colour, Colour) override {}
    void draw_line(int, int, int, int, Colour, int) override {}
    void draw_polyline(const Point*, std::size_t, Colour, int) override {}
    void draw_text(int, int, std::string_view, Colour, bool) override {}
    Colour pixel(int x, int y) const override
    {
        return x < 0 || y < 0 || x >= metrics_.width || y >= metrics_.height ? invalid_colour
                                                                             : background_;
    }
    void set_pixel(int, int, Colour) override {}

  private:
    SurfaceMetrics metrics_;
    Colour background_;
};

} // namespace

void prepare_pair_chart(const SurfaceMetrics& metrics, const ChartSettings& settings,
                        const PairChartData& data, bool lagged, bool cross, CorrelogramTrace& trace,
                        CrossCorrelations& correlations)
{
    const std::size_t n = std::min(data.x.size(), data.y.size());
    if (n == 0)
        return;
    if (cross) {
        correlations = pair_cross_correlations(data);
        return;
    }
    // The drawing itself, on a surface that paints nothing: whatever its size and scales make
    // of the square, the trace is the one the drawing on the real surface keeps.
    ChartSettings plain = settings;
    plain.calendar = nullptr;
    BlankSurface blank(metrics, settings.background_colour);
    int rotation = 0;
    draw_pair_chart(blank, plain, rotation, data, lagged, false, &trace, nullptr);
}

} // namespace quilmor
