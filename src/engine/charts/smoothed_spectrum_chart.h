// The chart of the smoothed spectrum: the density on a logarithmic value axis over the
// frequencies 1/N to 1/2, its 95 % band as a lighter area and its bandwidth as a bar.
#pragma once

#include "analysis/smoothed_spectrum.h"
#include "charts/chart_scales.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"
#include "charts/min_max_pyramid.h"

#include <string>
#include <vector>

namespace quilmor {

// What the chart is drawn from: the estimate, the base-10 logarithms of its density (not a
// number where the density is not above 0) and their pyramid, so that each pixel column of a
// long estimate reads a few entries; the band's ends are the density times a constant, so their
// logarithms are the density's moved by `lower_offset` and `upper_offset`.
struct SmoothedSpectrumChart {
    SmoothedSpectrum estimate;
    std::vector<double> log_density;
    MinMaxPyramid pyramid;
    double lower_offset = 0;
    double upper_offset = 0;

    std::size_t points() const { return log_density.size(); }
    void clear() { *this = SmoothedSpectrumChart{}; }
};

// Takes the estimate over (it may hold millions of points).
SmoothedSpectrumChart make_smoothed_spectrum_chart(SmoothedSpectrum&& estimate);

// The header: "Spettro smussato: gl %.4g, banda %.4g" with the degrees of freedom and bandwidth.
std::string smoothed_spectrum_header(const SmoothedSpectrum& estimate);

// The logarithms the value axis spans: the smallest lower end and the largest upper end of the
// band that are numbers (lo = hi = 0 when none is).
void smoothed_spectrum_bounds(const SmoothedSpectrumChart& chart, double& lo, double& hi);

// The label of a tick of the logarithmic axis: "%g", but a power of ten beyond 1000 or below 0.001
// as "1e5", "1e-6", which keeps the labels narrow.
std::string log_tick_label(double value);

// The ticks of a logarithmic value axis from 10^lo (at pixel y0) to 10^hi (at y0 - h), a value v
// at y = trunc(y0 - (log10 v - lo) h / (hi - lo)): the powers of ten within it (every second,
// fifth ... when they are too many for one tick per two text lines), with 2 and 5 times them
// when fewer than two fit; equal ends give one tick on the middle line.
std::vector<TickMark> log_value_ticks(const ChartSettings& settings, double lo, double hi, int y0,
                                      int h);

// The insets the chart's scales take (zero without scales).
PlotInsets smoothed_spectrum_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                                    const SmoothedSpectrumChart& chart);

// The whole chart: clears the header strip (rows 0 to 14), draws the header at (1, 2), then on
// the plot (x = trunc(i / m (W - 10) + 5) for point i of m, y as log_value_ticks places values,
// y0 = H - 5, h = y0 - (line height + 5)) each pixel column's band from its largest upper to its
// smallest lower end in a colour between the line colour and the background (the columns between
// two points take the band interpolated between them), the density's polyline over it in colour
// A, and the bandwidth as a bar of its width in pixels at the top right of the plot, with end
// ticks, in the text colour. A is the line colour, or the palette rotation's next colour (which
// the header then takes, else the text colour). With settings.scales the plot moves right and
// up for the scales: the density on the left, the frequency at the bottom.
void draw_smoothed_spectrum_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                                  int& rotation_index, const SmoothedSpectrumChart& chart);

// The point whose frequency lies nearest to x on the chart drawn with these insets (0 .. m-1).
std::size_t smoothed_spectrum_point_at(const DrawingSurface& graph_area, PlotInsets insets,
                                       const SmoothedSpectrumChart& chart, int x);

} // namespace quilmor
