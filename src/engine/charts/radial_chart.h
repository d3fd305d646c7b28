// The radial chart: a series wound around a centre once per period, value as distance from the
// centre, with one spoke per position within the period.
#pragma once

#include "analysis/statistics.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"

#include <span>

namespace quilmor {

// Draws values[0 .. count-1] (count cut to the values given) over `period` positions: index j at
// angle (j mod period) 2 pi / period counter-clockwise from the right, at distance
// (values[j] - minimum) / range R from the centre (W / 2, H / 2), R = (min(W, H) - 2 L) / 2 in
// integer division; spokes in the text colour, the series in the line colour (or the next
// palette colour when rotating), the header strip (rows 0 to 15) cleared afterwards and the
// title "Grafico radiale: periodo <P>" at (2, 2). `minimum` and `range` are the statistics'.
// Equal values (range 0) lie on the circle of radius R / 2, so a constant series shows as a
// regular polygon; nothing is divided by the zero range. A period below 1 draws nothing.
void draw_radial_chart(DrawingSurface& graph_area, const ChartSettings& settings,
                       int& rotation_index, std::span<const double> values, int count, int period,
                       const SeriesStatistics& statistics);

} // namespace quilmor
