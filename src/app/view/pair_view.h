// The data of the pair charts gathered from the Workspace and the selection list's files, and
// their drawing on the graph area.
#pragma once

#include "charts/pair_chart.h"

namespace quilmor {

// The XY chart and cross-correlation (`lagged` off): X from the file of the selection list's
// first entry, Y from that of its selected entry, n the smaller count (the first file counted
// first, each with its warnings); nothing when no entry or the first one is selected, or n is 0.
// The correlogram (`lagged` on): the current series against itself one step later, labelled
// with the selected entry's text; nothing without a selected entry or with 2 values or fewer.
// Answers false when there is nothing to draw.
bool gather_pair_chart_data(bool lagged, PairChartData& data);

// draw_pair_chart on the graph area with the gathered data; the caller has cleared the area.
void draw_pair_chart_view(bool lagged, bool cross);

} // namespace quilmor
