// The data of the pair charts gathered from the Workspace and the selection list's files, and
// their drawing on the graph area.
#pragma once

#include "charts/pair_chart.h"

namespace quilmor {

// The data of the pair chart (`lagged`, `cross`; `lagged` is ignored when `cross` is set) for a
// drawing. The XY chart and cross-correlation: X from the file of the selection list's first
// entry, Y from that of its selected entry, n the smaller count (the first file counted first,
// each with its warnings); nothing when no entry or the first one is selected, or n is 0. The
// correlogram: the current series against itself one step later, labelled with the selected
// entry's text; nothing without a selected entry or with 2 values or fewer.
// The data is kept (remember_pair_chart) for the drawings that follow: the XY chart's and the
// cross-correlation's while the same two files keep their identity (file_identity), their
// warnings told again at each drawing as a reading tells them; the correlogram's while the
// current series keeps its revision and the selected entry its text. A file that has changed
// is read again. Null when there is nothing to draw.
const PairChartData* pair_chart_data(bool lagged, bool cross);

// draw_pair_chart on the graph area with that data; the caller has cleared the area.
void draw_pair_chart_view(bool lagged, bool cross);

} // namespace quilmor
