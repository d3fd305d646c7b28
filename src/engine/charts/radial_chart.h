// The radial chart: a series wound around a centre once per period, value as distance from the
// centre, with one spoke per position within the period.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/primitives.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quilmor {

// From how many values the radial chart draws its series from a RadialTrace (below that, line by
// line).
inline constexpr int radial_trace_from = 4096;

// The pixels that the spokes and the lines of a radial chart's series paint on an area of one
// size, one bit each for either: all that the chart's drawing depends on (the values, the
// period, the statistics, the area's size and line height), so that a repaint of a long series
// draws them again as a few thousand runs of pixels instead of going through every value and
// spoke. It takes two bits per pixel of the area and keeps no reference to the values; it knows
// them by their address and count, so whoever changes the values in place clears it.
class RadialTrace {
  public:
    // Whether it holds the trace of these arguments (those of draw_radial_chart, with the area's
    // size and line height).
    bool holds(std::span<const double> values, int count, int period,
               const SeriesStatistics& statistics, int width, int height, int line_height) const;

    // The trace of the first `count` of `values` (count cut to the values given) over `period`
    // positions on a width x height area: the pixels of the lines from point i to point i + 1 as
    // draw_radial_chart places them, clipped to the area. A segment that joins the same two
    // pixels as one already traced is not traced again, nor one whose rectangle between its
    // ends the trace is known to hold wholly already, and a run of points in one pixel is one
    // point, which changes no pixel: every line paints its pixels by the line rule, so the trace
    // holds exactly the union of what drawing every line paints. The spokes apart, as
    // draw_radial_chart draws them.
    void build(std::span<const double> values, int count, int period,
               const SeriesStatistics& statistics, int width, int height, int line_height);

    void clear();

    // Calls visit(PixelRun) for each horizontal run of the series' pixels (along_x, length
    // >= 1), row by row from the top, from the left within a row; for_each_spoke_run the same
    // for the spokes' pixels, which are fewer drawings than the spokes themselves when
    // spoke_runs_fewer().
    template <class Visit> void for_each_run(Visit&& visit) const { runs(bits_, visit); }
    template <class Visit> void for_each_spoke_run(Visit&& visit) const
    {
        runs(spoke_bits_, visit);
    }

    bool spoke_runs_fewer() const { return spoke_runs_fewer_; }

    // The memory it holds, in bytes.
    std::size_t memory() const
    {
        return (bits_.capacity() + spoke_bits_.capacity()) * sizeof(std::uint64_t);
    }

  private:
    template <class Visit> void runs(const std::vector<std::uint64_t>& bits, Visit&& visit) const;

    const double* data_ = nullptr;
    int count_ = -1;
    int period_ = 0;
    double minimum_ = 0;
    double range_ = 0;
    int width_ = 0;
    int height_ = 0;
    int line_height_ = 0;
    std::size_t words_per_row_ = 0;
    bool spoke_runs_fewer_ = false;
    // Row y at [y * words_per_row_], pixel x at bit x % 64 of word x / 64 of the row.
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint64_t> spoke_bits_;
};

// Draws values[0 .. count-1] (count cut to the values given) over `period` positions: index j at
// angle (j mod period) 2 pi / period counter-clockwise from the right, at distance
// (values[j] - minimum) / range R from the centre (W / 2, H / 2), R = (min(W, H) - 2 L) / 2 in
// integer division; spokes in the text colour, the series in the line colour (or the next
// palette colour when rotating), the header strip (rows 0 to 15) cleared afterwards and the
// title "Grafico radiale: periodo <P>" at (2, 2). `minimum` and `range` are the statistics'.
// Equal values (range 0) lie on the circle of radius R / 2, so a constant series shows as a
// regular polygon; nothing is divided by the zero range. A period below 1 draws nothing.
// From radial_trace_from values on, the spokes and the series are drawn as the runs of the
// chart's RadialTrace, the same pixels as their lines: from `trace` when it holds this chart's
// trace, after building it there otherwise (a caller that repaints keeps one), or from one of
// its own when null.
void draw_radial_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                       int& rotation_index, std::span<const double> values, int count, int period,
                       const SeriesStatistics& statistics, RadialTrace* trace = nullptr);

template <class Visit>
void RadialTrace::runs(const std::vector<std::uint64_t>& bits, Visit&& visit) const
{
    for (int y = 0; y < height_; ++y) {
        const std::uint64_t* row = bits.data() + static_cast<std::size_t>(y) * words_per_row_;
        int x = 0;
        while (x < width_) {
            // The next set bit at or after x, then the next clear one after it.
            std::size_t w = static_cast<std::size_t>(x) / 64;
            std::uint64_t word = row[w] & (~std::uint64_t(0) << (x % 64));
            while (word == 0 && ++w < words_per_row_)
                word = row[w];
            if (word == 0)
                break;
            const int start = static_cast<int>(w * 64) + std::countr_zero(word);
            word = ~row[w] & (~std::uint64_t(0) << (start % 64));
            while (word == 0 && ++w < words_per_row_)
                word = ~row[w];
            const int end =
                word == 0 ? width_
                          : std::min(width_, static_cast<int>(w * 64) + std::countr_zero(word));
            visit(PixelRun{start, y, end - start, true});
            x = end;
        }
    }
}

} // namespace quilmor
