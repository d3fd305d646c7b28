// Keeping the graph area in step with the Workspace: clearing it, drawing the chart of the view
// mode again, and the common refresh after the current series has changed.
#pragma once

#include "charts/chart_settings.h"

#include <span>
#include <string_view>

namespace quilmor {

// The colour settings, switches and text metrics of the Workspace, as the charts read them.
ChartSettings workspace_chart_settings();

// Clears the graph area: the background colour, in the grid pattern when the grid flag is on.
void clear_graph_area();

// Draws the chart of the view mode again on a cleared graph area, from the Workspace alone and
// in the colour settings (the palette rotation does not advance). Nothing without a graph area.
void redraw_graph_area();

// After the series values (and count) changed: statistics, autocorrelation and spectrum with
// the progress indicator, view mode 1 and the line chart drawn over what the area shows.
void refresh_series_views();

// The line chart (or the chart `title` selects) of values[0 .. n-1] with the Workspace's
// settings, statistics and palette rotation; `values` is the whole array, which the histogram
// reads for all the series' values.
void draw_workspace_chart(std::span<const double> values, int n, bool two_pass,
                          std::string_view title);

// The charts of the current series that view modes 2, 3 and 8 show, drawn over what the graph
// area shows with the Workspace's settings and palette rotation: the autocorrelation (lags 0 to
// 39 at most), the spectrum (its n / 2 points), the radial chart. Nothing when there is no
// series or its arrays are shorter than the series count says.
void draw_autocorrelation_view();
void draw_spectrum_view();
void draw_radial_view();

void clear_graph_command();     // 6667: clear, view mode 0
void graph_area_double_click(); // 118: clear, view mode kept

} // namespace quilmor
