// The forecast chart of a fitted model: the series' last values, the forecasts after them and
// their 80 % and 95 % bands, the 95 % one lighter.
#pragma once

#include "charts/chart_scales.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace quilmor {

// What the chart is drawn from: the last values of the series (history[0] is value number
// first + 1 of the series), then the forecasts with their bounds, one entry a step.
struct ForecastChart {
    std::string title;
    std::size_t first = 0;
    std::vector<double> history;
    std::vector<double> point, lower_80, upper_80, lower_95, upper_95;

    std::size_t points() const { return history.size() + point.size(); }
    bool empty() const { return point.empty() || history.empty(); }
    void clear() { *this = ForecastChart{}; }
};

// The chart of the series y and the forecasts: the last min(N, 4 h) values of y for h steps.
ForecastChart make_forecast_chart(std::string title, std::span<const double> y,
                                  std::vector<double> point, std::vector<double> lower_80,
                                  std::vector<double> upper_80, std::vector<double> lower_95,
                                  std::vector<double> upper_95);

// The values the value axis spans: the least and greatest of the history and the 95 % bounds
// that are finite (lo = hi = 0 when none is).
void forecast_chart_bounds(const ForecastChart& chart, double& lo, double& hi);

// The insets the chart's scales take (zero without scales).
PlotInsets forecast_chart_insets(const DrawingSurface& graph_area, const ChartSettings& settings,
                                 const ForecastChart& chart);

// The whole chart: the header strip cleared (rows 0 to 14) and the title at (1, 2); on the plot
// (entry i of the m = history + h entries at x = trunc(i (W - 10) / (m - 1) + 5), a value v at
// y = trunc(y0 - (v - lo) h / (hi - lo)), y0 = H - 5, h = y0 - (line height + 5)) each pixel
// column from the last value on gets the 95 % band and over it the 80 % band, interpolated
// between the steps from the last value (a band of no width), in colours three quarters and half
// of the way from the line colour to the background; then the values' polyline in colour A and
// the forecasts' from the last value in the text colour. A is the line colour, or the palette
// rotation's next colour (which the title then takes, else the text colour). With
// settings.scales the plot moves right and up for the scales: the values on the left, the
// number of the value in the series (1 for the first) at the bottom, or with a regular
// settings.calendar (the series') round dates, continued over the forecasts.
void draw_forecast_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                         int& rotation_index, const ForecastChart& chart);

// The entry (0 .. m - 1) whose x lies nearest to x on the chart drawn with these insets.
std::size_t forecast_entry_at(const DrawingSurface& graph_area, PlotInsets insets,
                              const ForecastChart& chart, int x);

} // namespace quilmor
