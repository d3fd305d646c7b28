// The histogram: the values of a series counted in 13 equal classes between their minimum and
// maximum, drawn as stacked horizontal bars with the mean line and the value axis.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"

#include <span>

namespace quilmor {

// The bars' fill: even rows 1 0 1 0 1 0 1 0, odd rows all 0 (0 bits black, 1 bits white).
inline constexpr Pattern8 histogram_pattern = {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00};

// Counts values[0 .. n-1] (n cut to the values given) in 13 classes of width d = |hi - lo| / 13:
// class 0 takes every value v <= lo + d, class j (1 to 12) the values in (lo + j d,
// lo + (j + 1) d]. A value above lo + 13 d, or one that is not a number, is counted in no class.
// All values equal (d = 0): every value lies in class 0.
void count_classes(std::span<const double> values, double lo, double hi, int n,
                   ClassCounts& class_counts);

// What the histogram of values[0 .. n-1] is drawn from, which takes a pass over the values: their
// minimum, maximum and sum (locate_series) and the class counts, of n values (n cut to the
// values given; 0: nothing to draw).
struct HistogramSummary {
    SeriesLocation location;
    ClassCounts counts{};
    int n = 0;
};
HistogramSummary summarize_histogram(std::span<const double> values, int n);

// The histogram from its summary, as draw_histogram draws it, and the summary's counts in
// `class_counts`: a repaint draws it again without reading the values.
void draw_histogram(DrawingSurface& graph_area, const ChartSettings& settings,
                    const HistogramSummary& summary, Colour colour, ClassCounts& class_counts);

// The histogram of values[0 .. n-1] (n cut to the values given) with outlines in `colour`:
// class k is the bar from x = 5 to (W - 10) * count[k] / n + 5 (integer division), from
// y = H - 10 - (k + 1) * b to H - 10 - k * b, b = (plot height) / 13; a navy mean line scaled like
// the line chart; a navy axis three pixels wide at x = 4. Fills `class_counts`. n <= 0 draws
// nothing. All values equal: the one full bar, and the mean line on the plot's middle line,
// where the line chart draws equal values.
void draw_histogram(DrawingSurface& graph_area, const ChartSettings& settings,
                    std::span<const double> values, int n, Colour colour,
                    ClassCounts& class_counts);

} // namespace quilmor
