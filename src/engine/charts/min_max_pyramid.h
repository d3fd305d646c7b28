// The smallest and largest value of any index range of a long series, from precomputed levels
// of block minima and maxima, so that a chart of a zoomed range reads a few hundred entries per
// pixel column instead of every value.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace quilmor {

// The minimum and maximum of the values of a range that are numbers; `empty` when it has none
// (a range of non-numbers only, or no values).
struct ValueBounds {
    double minimum = 0;
    double maximum = 0;
    bool empty = true;

    void take(double v)
    {
        if (v != v)
            return;
        if (empty) {
            minimum = maximum = v;
            empty = false;
            return;
        }
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
    void take(const ValueBounds& other)
    {
        if (other.empty)
            return;
        take(other.minimum);
        take(other.maximum);
    }
};

// Levels of block bounds over a series: level 0 holds the bounds of each block of
// pyramid_fan_out values, level k + 1 those of each block of pyramid_fan_out entries of level k,
// up to a level of at most pyramid_fan_out entries. They take about 2 / (fan-out - 1) of the
// series' own memory. The pyramid keeps no reference to the values; every query is given them
// again and must be given the same values it was built from.
inline constexpr std::size_t pyramid_fan_out = 16;

class MinMaxPyramid {
  public:
    MinMaxPyramid() = default;
    explicit MinMaxPyramid(std::span<const double> values) { build(values); }

    void build(std::span<const double> values);
    void clear();

    // How many values it was built from.
    std::size_t size() const { return size_; }

    // Whether every value it was built from is a number (none is NaN).
    bool numbers_only() const { return numbers_only_; }

    // The bounds of values[first .. last - 1] (last cut to the size, an empty range when
    // first >= last). At most about 2 (fan-out - 1) entries are read per level.
    ValueBounds bounds(std::span<const double> values, std::size_t first, std::size_t last) const;

  private:
    std::size_t size_ = 0;
    bool numbers_only_ = true;
    std::vector<std::vector<ValueBounds>> levels_;
};

// What one pixel column of a line chart of a range shows: the value of its first and last
// index, and the bounds of all its values; `first_index` and `last_index` are series indices.
struct ColumnSpan {
    int x = 0;
    std::size_t first_index = 0;
    std::size_t last_index = 0;
    ValueBounds bounds;
};

// The pixel columns of the values[first .. first + count - 1] on a plot whose index i of the
// range (0 to count - 1) lies at x = trunc(i / count * plot_width + left), the line chart's rule:
// for each column that some index falls on, its first and last index and the bounds of its
// values, in order of x. The indices of a column are found from the rule itself, so they are
// those the chart would draw there.
std::vector<ColumnSpan> column_spans(std::span<const double> values, const MinMaxPyramid& pyramid,
                                     std::size_t first, std::size_t count, int left,
                                     int plot_width);

} // namespace quilmor
