// The point of the square plot (the XY chart, the correlogram) nearest the mouse, as the readout
// under the mouse tells it: by a plain search over every point, and through an index of the
// points made once for the data, which answers the same point after looking at a few of them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quilmor {

// The minimum, maximum and range of X and of Y as the square plot scales them (those of
// compute_statistics to the bit).
struct PairLocation {
    double x_minimum = 0;
    double x_maximum = 0;
    double x_range = 0;
    double y_minimum = 0;
    double y_maximum = 0;
    double y_range = 0;

    bool operator==(const PairLocation&) const = default;
};

// The location of the first n values of x and y (n >= 1).
PairLocation locate_pair(std::span<const double> x, std::span<const double> y, std::size_t n);

// Where the readout places the points of the square plot on the graph area, not cut to
// pixels: point i at (x_of(x[i]) + left, y_of(y[i])), x_of(v) = ((v - minimum X) side) /
// range X + 5 and y_of(v) = bottom - ((v - minimum Y) side) / range Y, a constant side (range
// 0) on the middle of the square.
struct SquarePlace {
    PairLocation location;
    int bottom = 0;
    int side = 0;
    int left = 0;

    double x_of(double v) const
    {
        return location.x_range == 0 ? 5 + side * 0.5
                                     : ((v - location.x_minimum) * side) / location.x_range + 5;
    }
    double y_of(double v) const
    {
        return location.y_range == 0
                   ? bottom - side * 0.5
                   : bottom - ((v - location.y_minimum) * side) / location.y_range;
    }
};

// The squared distance from the mouse at (mx, my) to the point (v, w) of the plot: dx dx + dy
// dy, dx = x_of(v) + left - mx, dy = y_of(w) - my.
double square_distance(const SquarePlace& place, double v, double w, int mx, int my);

// The index i < n of the point nearest (mx, my) by square_distance, the first of equally near
// ones; 0 when no point has a distance that compares (a non-number).
std::size_t nearest_point_by_search(std::span<const double> x, std::span<const double> y,
                                    std::size_t n, const SquarePlace& place, int mx, int my);

// The points of the first n values of x and y sorted into a grid of cells in the values'
// own terms, the cells' edges taken at the quantiles of each sequence, so that each column and
// each row holds about as many points whatever the spread; points of equal values kept once
// (the first), as only the first of them can be the nearest, and the points of a crowded cell
// (a cloud along a line, a cluster) sorted as a tree within it. Since the place maps the values
// to the plot without changing their order, one index answers for every size of the plot:
// nearest looks at the cells outward from the mouse's and stops at those that lie farther than
// the nearest point found. It keeps the points' numbers (four bytes a point) and no reference
// to the values: whoever changes them builds it again.
class NearestPointIndex {
  public:
    // Made for x and y with this location (locate_pair of the same values). Over data whose
    // location has a non-number or an infinity, it stays empty and nearest searches every
    // point. Once `stop` (when given) is set, it soon ends, left empty (not built).
    void build(std::span<const double> x, std::span<const double> y, std::size_t n,
               const PairLocation& location, const std::atomic<bool>* stop = nullptr);

    void clear();

    // Whether build has made it for data of n values located there.
    bool built_for(std::size_t n, const PairLocation& location) const;

    // nearest_point_by_search of the values it was built for, at this place (whose location
    // is the one it was built with).
    std::size_t nearest(std::span<const double> x, std::span<const double> y, std::size_t n,
                        const SquarePlace& place, int mx, int my) const;

    // The memory it holds, in bytes.
    std::size_t memory() const;

  private:
    bool built_ = false;
    bool searched_ = false; // every point searched: the location does not allow a grid
    bool x_spread_ = true;  // X is not constant
    bool y_spread_ = true;
    std::size_t count_ = 0;
    PairLocation location_;
    // Column c holds the X values from x_edges_[c] up to (not including) x_edges_[c + 1], the
    // last up to the maximum, x_edges_.back(); rows likewise in Y. One column (row) for a
    // constant X (Y).
    std::vector<double> x_edges_;
    std::vector<double> y_edges_;
    // The points of cell (c, r), cell c * rows + r, are points_[starts_[cell] .. starts_[cell +
    // 1]).
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> points_;
};

// What the readout of a square plot keeps for its data, for every size of the plot: the
// location of X and Y and the index of the points. Made with the data, on any thread.
struct SquareReadout {
    bool ready = false;
    PairLocation location;
    NearestPointIndex index;
};

// The readout of the first n values of x and y (n >= 1); without the memory for the index, one
// that searches every point. Once `stop` (when given) is set, it soon ends, not ready. The
// location is taken as given when known (locate_pair of the same values), else made here.
void prepare_square_readout(std::span<const double> x, std::span<const double> y, std::size_t n,
                            SquareReadout& readout, const std::atomic<bool>* stop = nullptr,
                            const PairLocation* location = nullptr);

} // namespace quilmor
