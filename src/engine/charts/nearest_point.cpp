// The point of the square plot nearest the mouse: the plain search and the grid of the points.
#include "charts/nearest_point.h"

#include "analysis/parallel_pieces.h"
#include "analysis/statistics.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace quilmor {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Columns (rows) of the grid at most: with both sequences spread, the cells are at most the
// square of it.
constexpr std::size_t most_lines = 1024;
// Rows of the grid at most when X is constant (columns when Y is).
constexpr std::size_t most_lines_alone = std::size_t{1} << 16;
// Points per cell the grid aims at.
constexpr std::size_t points_per_cell = 8;
// Values each sequence's quantiles are taken from at most.
constexpr std::size_t most_samples = std::size_t{1} << 16;
// Cells of more points than this have their points of equal values kept once, and then are
// searched through a tree of their points, not point by point.
constexpr std::size_t merged_from = 64;
// Points of a piece of such a tree looked at one by one.
constexpr std::size_t tree_leaf = 16;

// Whether a cell or a line of cells whose points all lie at least at squared distance
// `bound` (computed from the cell's edges) lies farther than `best`. The bound is the distance
// of the edges computed as that of a point is: smaller than any of its points', which the
// operations' rounding keeps in order; the margin leaves room for a compiler that fuses the
// products and sums of one of them and not of the other.
bool farther(double bound, double best)
{
    return bound * (1 - 0x1p-30) > best;
}

// How far the mouse's coordinate m lies outside [lo, hi] (0 inside), as the distance of a
// point's coordinate is computed.
double gap(double lo, double hi, double m)
{
    if (lo - m > 0)
        return lo - m;
    if (m - hi > 0)
        return m - hi;
    return 0;
}

// The edges of the columns of a sequence that is not constant: its minimum, quantiles of a
// sample of its values, its maximum, each once.
std::vector<double> quantile_edges(std::span<const double> v, std::size_t n, double minimum,
                                   double maximum, std::size_t lines)
{
    std::vector<double> sample;
    const std::size_t stride = std::max<std::size_t>(1, n / most_samples);
    sample.reserve(n / stride + 1);
    for (std::size_t i = 0; i < n; i += stride)
        if (!std::isnan(v[i]))
            sample.push_back(v[i]);
    std::sort(sample.begin(), sample.end());
    std::vector<double> edges;
    edges.reserve(lines + 1);
    edges.push_back(minimum);
    for (std::size_t k = 1; k < lines && !sample.empty(); ++k)
        edges.push_back(sample[k * sample.size() / lines]);
    edges.push_back(maximum);
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    if (edges.size() == 1)
        edges.push_back(maximum);
    return edges;
}

// The column of v among `edges` (v between the first and the last edge).
std::size_t line_of(const std::vector<double>& edges, double v)
{
    const auto above = std::upper_bound(edges.begin(), edges.end() - 1, v);
    return static_cast<std::size_t>(above - edges.begin()) - 1;
}

// The points of a crowded cell, pieces of them sorted as a tree: the piece [first, last) is
// split at its middle point, before which lie the points of values not above the middle one's
// on the axis split (X at even depths, Y at odd, only the axis that is not constant when the
// other is), after it those not below; pieces of tree_leaf points or fewer are not split.
struct CellTree {
    std::span<const double> x;
    std::span<const double> y;
    bool x_spread = true;
    bool y_spread = true;

    bool splits_x(int depth) const { return x_spread && (!y_spread || depth % 2 == 0); }

    double key(std::uint32_t i, bool on_x) const { return on_x ? x[i] : y[i]; }
};

// A point of a crowded cell with its values (0 on a constant line), while the cell is sorted.
struct CellPoint {
    double x;
    double y;
    std::uint32_t i;
};

// Sorts [first, last) as a piece of a cell's tree at this depth.
void build_tree(CellPoint* first, CellPoint* last, int depth, bool x_spread, bool y_spread)
{
    const CellTree shape{{}, {}, x_spread, y_spread};
    while (static_cast<std::size_t>(last - first) > tree_leaf) {
        const bool on_x = shape.splits_x(depth);
        CellPoint* middle = first + (last - first) / 2;
        std::nth_element(first, middle, last, [on_x](const CellPoint& a, const CellPoint& b) {
            return on_x ? a.x < b.x : a.y < b.y;
        });
        build_tree(first, middle, depth + 1, x_spread, y_spread);
        first = middle + 1;
        ++depth;
    }
}

// The search of one cell's tree for the point nearest the mouse, the box of values its
// piece's points lie in given (their places lie in the box's place on the plot).
struct TreeSearch {
    const CellTree& tree;
    const SquarePlace& place;
    int mx;
    int my;
    double& best;
    std::size_t& nearest;

    struct Box {
        double x_lo, x_hi, y_lo, y_hi;
    };

    double bound(const Box& b) const
    {
        const double gx = gap(place.x_of(b.x_lo) + place.left, place.x_of(b.x_hi) + place.left, mx);
        const double gy = gap(place.y_of(b.y_hi), place.y_of(b.y_lo), my);
        return gx * gx + gy * gy;
    }

    void look_at(std::uint32_t i) const
    {
        const double d = square_distance(place, tree.x[i], tree.y[i], mx, my);
        if (d < best || (d == best && i < nearest)) {
            best = d;
            nearest = i;
        }
    }

    void search(const std::uint32_t* first, const std::uint32_t* last, const Box& box,
                int depth) const
    {
        if (static_cast<std::size_t>(last - first) <= tree_leaf) {
            for (const std::uint32_t* p = first; p < last; ++p)
                look_at(*p);
            return;
        }
        const bool on_x = tree.splits_x(depth);
        const std::uint32_t* middle = first + (last - first) / 2;
        look_at(*middle);
        const double split = tree.key(*middle, on_x);
        Box low = box;
        Box high = box;
        (on_x ? low.x_hi : low.y_hi) = split;
        (on_x ? high.x_lo : high.y_lo) = split;
        const double low_bound = bound(low);
        const double high_bound = bound(high);
        if (low_bound <= high_bound) {
            if (!farther(low_bound, best))
                search(first, middle, low, depth + 1);
            if (!farther(high_bound, best))
                search(middle + 1, last, high, depth + 1);
        } else {
            if (!farther(high_bound, best))
                search(middle + 1, last, high, depth + 1);
            if (!farther(low_bound, best))
                search(first, middle, low, depth + 1);
        }
    }
};

} // namespace

PairLocation locate_pair(std::span<const double> x, std::span<const double> y, std::size_t n)
{
    const SeriesLocation lx = locate_series(x.data(), static_cast<int>(n));
    const SeriesLocation ly = locate_series(y.data(), static_cast<int>(n));
    return {lx.minimum, lx.maximum, lx.maximum - lx.minimum,
            ly.minimum, ly.maximum, ly.maximum - ly.minimum};
}

double square_distance(const SquarePlace& place, double v, double w, int mx, int my)
{
    const double dx = place.x_of(v) + place.left - mx;
    const double dy = place.y_of(w) - my;
    return dx * dx + dy * dy;
}

std::size_t nearest_point_by_search(std::span<const double> x, std::span<const double> y,
                                    std::size_t n, const SquarePlace& place, int mx, int my)
{
    std::size_t nearest = 0;
    double best = infinity;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = square_distance(place, x[i], y[i], mx, my);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

void NearestPointIndex::clear()
{
    *this = NearestPointIndex{};
}

bool NearestPointIndex::built_for(std::size_t n, const PairLocation& location) const
{
    return built_ && count_ == n && location_ == location;
}

std::size_t NearestPointIndex::memory() const
{
    return (x_edges_.capacity() + y_edges_.capacity()) * sizeof(double) +
           (starts_.capacity() + points_.capacity()) * sizeof(std::uint32_t);
}

void NearestPointIndex::build(std::span<const double> x, std::span<const double> y, std::size_t n,
                              const PairLocation& location, const std::atomic<bool>* stop)
{
    // Asked to stop: looked at between pieces of work of a few milliseconds at most.
    const auto stopped = [stop] {
        return stop != nullptr && stop->load(std::memory_order_relaxed);
    };
    constexpr std::size_t look_every = std::size_t{1} << 16;
    clear();
    count_ = n;
    location_ = location;
    built_ = true;
    const PairLocation& l = location;
    const bool finite = std::isfinite(l.x_minimum) && std::isfinite(l.x_maximum) &&
                        std::isfinite(l.x_range) && std::isfinite(l.y_minimum) &&
                        std::isfinite(l.y_maximum) && std::isfinite(l.y_range);
    if (!finite || n == 0 || n > std::numeric_limits<std::uint32_t>::max()) {
        searched_ = true;
        return;
    }
    // A constant sequence puts every point, whatever its value (even a non-number), on the
    // middle of its side: one line, its values never compared. Otherwise a value that is not
    // a number has no place, and its point is never the nearest.
    const bool x_spread = l.x_range != 0;
    const bool y_spread = l.y_range != 0;
    std::size_t lines = 1;
    if (x_spread && y_spread)
        lines = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::sqrt(static_cast<double>(n / points_per_cell))), 1,
            most_lines);
    else
        lines = std::clamp<std::size_t>(n / points_per_cell, 1, most_lines_alone);
    x_edges_ = x_spread ? quantile_edges(x, n, l.x_minimum, l.x_maximum, lines)
                        : std::vector<double>{l.x_minimum, l.x_minimum};
    y_edges_ = y_spread ? quantile_edges(y, n, l.y_minimum, l.y_maximum, lines)
                        : std::vector<double>{l.y_minimum, l.y_minimum};
    const std::size_t columns = x_edges_.size() - 1;
    const std::size_t rows = y_edges_.size() - 1;
    const std::size_t cells = columns * rows;
    constexpr std::uint32_t no_cell = std::numeric_limits<std::uint32_t>::max();

    // Each point's cell, on threads (the pages first touched there).
    const std::unique_ptr<std::uint32_t[]> cell_of(new std::uint32_t[n]);
    run_pieces(n, thread_count_for(n), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (i % look_every == 0 && stopped())
                return;
            if ((x_spread && std::isnan(x[i])) || (y_spread && std::isnan(y[i]))) {
                cell_of[i] = no_cell;
                continue;
            }
            const std::size_t c = x_spread ? line_of(x_edges_, x[i]) : 0;
            const std::size_t r = y_spread ? line_of(y_edges_, y[i]) : 0;
            cell_of[i] = static_cast<std::uint32_t>(c * rows + r);
        }
    });
    if (stopped()) {
        clear();
        return;
    }
    starts_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % look_every == 0 && stopped())
            break;
        if (cell_of[i] != no_cell)
            ++starts_[cell_of[i] + 1];
    }
    if (stopped()) {
        clear();
        return;
    }
    for (std::size_t c = 0; c < cells; ++c)
        starts_[c + 1] += starts_[c];
    points_.resize(starts_[cells]);
    {
        std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            if (i % look_every == 0 && stopped())
                break;
            if (cell_of[i] != no_cell)
                points_[next[cell_of[i]]++] = static_cast<std::uint32_t>(i);
        }
    }
    if (stopped()) {
        clear();
        return;
    }

    // In a crowded cell the points of equal values (on the lines that are not constant) are
    // kept once, the first of them: equally near the mouse wherever it is, the first wins. The
    // others are sorted as the cell's tree. Both on a copy of the cell's points with their
    // values, which the sorting then reads in place.
    std::vector<std::uint32_t> kept(cells);
    run_pieces(cells, thread_count_for(n), [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<CellPoint> copy;
        for (std::size_t c = begin; c < end; ++c) {
            if (stopped())
                return;
            std::uint32_t* const first = points_.data() + starts_[c];
            const std::size_t size = starts_[c + 1] - starts_[c];
            if (!x_spread && !y_spread) {
                // Every point in one place: the first.
                kept[c] = static_cast<std::uint32_t>(std::min<std::size_t>(size, 1));
                continue;
            }
            if (size <= merged_from) {
                kept[c] = static_cast<std::uint32_t>(size);
                continue;
            }
            copy.resize(size);
            for (std::size_t k = 0; k < size; ++k) {
                const std::uint32_t i = first[k];
                copy[k] = {x_spread ? x[i] : 0.0, y_spread ? y[i] : 0.0, i};
            }
            std::sort(copy.begin(), copy.end(), [](const CellPoint& a, const CellPoint& b) {
                if (a.x != b.x)
                    return a.x < b.x;
                if (a.y != b.y)
                    return a.y < b.y;
                return a.i < b.i;
            });
            copy.erase(std::unique(copy.begin(), copy.end(),
                                   [](const CellPoint& a, const CellPoint& b) {
                                       return a.x == b.x && a.y == b.y;
                                   }),
                       copy.end());
            build_tree(copy.data(), copy.data() + copy.size(), 0, x_spread, y_spread);
            for (std::size_t k = 0; k < copy.size(); ++k)
                first[k] = copy[k].i;
            kept[c] = static_cast<std::uint32_t>(copy.size());
        }
    });
    if (stopped()) {
        clear();
        return;
    }
    std::size_t to = 0;
    for (std::size_t c = 0; c < cells; ++c) {
        const std::size_t from = starts_[c];
        starts_[c] = static_cast<std::uint32_t>(to);
        std::copy(points_.begin() + static_cast<std::ptrdiff_t>(from),
                  points_.begin() + static_cast<std::ptrdiff_t>(from + kept[c]),
                  points_.begin() + static_cast<std::ptrdiff_t>(to));
        to += kept[c];
    }
    starts_[cells] = static_cast<std::uint32_t>(to);
    points_.resize(to);
    points_.shrink_to_fit();
    kept = {};

    x_spread_ = x_spread;
    y_spread_ = y_spread;
}

std::size_t NearestPointIndex::nearest(std::span<const double> x, std::span<const double> y,
                                       std::size_t n, const SquarePlace& place, int mx,
                                       int my) const
{
    if (!built_ || searched_ || place.side <= 0 || n != count_)
        return nearest_point_by_search(x, y, n, place, mx, my);
    const std::size_t columns = x_edges_.size() - 1;
    const std::size_t rows = y_edges_.size() - 1;
    // The edges on the plot: column c from xs[c] to xs[c + 1], row r from ys[r + 1] up to
    // ys[r] (Y grows upwards).
    std::vector<double> xs(columns + 1);
    std::vector<double> ys(rows + 1);
    for (std::size_t c = 0; c <= columns; ++c)
        xs[c] = place.x_of(x_edges_[c]) + place.left;
    for (std::size_t r = 0; r <= rows; ++r)
        ys[r] = place.y_of(y_edges_[r]);
    const auto column_gap = [&](std::size_t c) { return gap(xs[c], xs[c + 1], mx); };
    const auto row_gap = [&](std::size_t r) { return gap(ys[r + 1], ys[r], my); };

    std::size_t nearest = 0;
    double best = infinity;
    const CellTree tree{x, y, x_spread_, y_spread_};
    const TreeSearch tree_search{tree, place, mx, my, best, nearest};
    const auto scan_cell = [&](std::size_t cell) {
        if (starts_[cell + 1] - starts_[cell] > merged_from && (x_spread_ || y_spread_)) {
            const std::size_t c = cell / rows;
            const std::size_t r = cell % rows;
            tree_search.search(points_.data() + starts_[cell], points_.data() + starts_[cell + 1],
                               {x_edges_[c], x_edges_[c + 1], y_edges_[r], y_edges_[r + 1]}, 0);
            return;
        }
        for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
            const std::uint32_t i = points_[k];
            const double d = square_distance(place, x[i], y[i], mx, my);
            if (d < best || (d == best && i < nearest)) {
                best = d;
                nearest = i;
            }
        }
    };
    // The rows of column c outward from the mouse's row r0, each way until they lie farther
    // than the nearest point found: the gaps grow away from r0.
    const auto first_row = static_cast<std::size_t>(std::min<std::ptrdiff_t>(
        static_cast<std::ptrdiff_t>(rows) - 1,
        std::partition_point(ys.begin() + 1, ys.end(), [&](double top) { return top > my; }) -
            (ys.begin() + 1)));
    const auto scan_column = [&](std::size_t c) {
        const double gx = column_gap(c);
        const double gx2 = gx * gx;
        const std::size_t base = c * rows;
        for (std::size_t r = first_row + 1; r-- > 0;) {
            const double gy = row_gap(r);
            if (farther(gx2 + gy * gy, best))
                break;
            scan_cell(base + r);
        }
        for (std::size_t r = first_row + 1; r < rows; ++r) {
            const double gy = row_gap(r);
            if (farther(gx2 + gy * gy, best))
                break;
            scan_cell(base + r);
        }
    };
    // The columns likewise outward from the mouse's, the nearer side first.
    const auto first_column = static_cast<std::size_t>(std::min<std::ptrdiff_t>(
        static_cast<std::ptrdiff_t>(columns) - 1,
        std::partition_point(xs.begin() + 1, xs.end(), [&](double right) { return right < mx; }) -
            (xs.begin() + 1)));
    scan_column(first_column);
    std::size_t left = first_column;      // columns left..first_column done
    std::size_t right = first_column + 1; // next on the right
    bool left_open = left > 0;
    bool right_open = right < columns;
    while (left_open || right_open) {
        const double gl = left_open ? column_gap(left - 1) : infinity;
        const double gr = right_open ? column_gap(right) : infinity;
        const bool go_left = gl <= gr;
        const double g = go_left ? gl : gr;
        if (farther(g * g, best))
            break;
        if (go_left) {
            scan_column(--left);
            left_open = left > 0;
        } else {
            scan_column(right++);
            right_open = right < columns;
        }
    }
    return nearest;
}

void prepare_square_readout(std::span<const double> x, std::span<const double> y, std::size_t n,
                            SquareReadout& readout, const std::atomic<bool>* stop,
                            const PairLocation* location)
{
    readout.ready = false;
    readout.location = location != nullptr ? *location : locate_pair(x, y, n);
    try {
        readout.index.build(x, y, n, readout.location, stop);
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return;
    } catch (const std::bad_alloc&) {
        // Without room for the index, every movement searches all the points.
        readout.index.clear();
    }
    readout.ready = true;
}

} // namespace quilmor
