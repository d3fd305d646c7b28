// The data of the pair charts gathered from the Workspace and the selection list's files, and
// their drawing on the graph area, the window's read off its own thread.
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
// is read again, the other's values kept when they are whole. Null when there is nothing to
// draw. It reads at once, whatever runs in the background; a reading done in the background for
// the same drawing is taken instead, its warnings told then.
const PairChartData* pair_chart_data(bool lagged, bool cross);

// How the window draws a pair chart: its repaint (redraw_graph_area) or the chart's command
// (draw_pair_chart_view after clearing the area).
enum class PairDrawing { repaint, command };

// Whether the window's drawings read their files in the background (set_pair_readings_in_-
// background; off, as in batch mode, every drawing reads at once).
void set_pair_readings_in_background(bool on);
bool pair_readings_in_background();

// Before the window draws the pair chart (`lagged`, `cross`) by `how`: true when its data can
// be had at once (pair_chart_data then answers them without reading, or null: nothing to draw).
// Otherwise (in the background mode, files of a megabyte or more changed, or the sequences of a
// long series are to be made again) a reading has started, or one runs already, and the answer
// is false: the window keeps
// what it shows, and once the reading is done it draws the chart again by `how` from its result,
// unless a newer request came in between (another selection, view, change of a file, a cleared
// area), for which the result is dropped.
bool pair_chart_ready(bool lagged, bool cross, PairDrawing how);

// Whether a reading runs in the background (started and not yet drawn or dropped).
bool pair_reading_pending();

// The window's drawing that waits for a reading no longer wanted (the area was cleared, another
// chart drawn): its result is dropped when it comes.
void drop_pair_reading_request();

// Waits for a reading that runs, if any, and draws its result as its end would have: for what
// needs the picture the area shows at once (saving it).
void finish_pair_reading_now();

// Waits for a reading that runs, if any, and drops its result: the window closing.
void stop_pair_reading();

// draw_pair_chart on the graph area with that data; the caller has cleared the area. In the
// background mode a reading the data waits for draws the chart once done.
void draw_pair_chart_view(bool lagged, bool cross);

} // namespace quilmor
