// The chart of every series of the selection list together ("Serie sovrapposte").
#pragma once

namespace quilmor {

// 8040: reads the files of the selection list's entries, with their calendars, lays them out
// (aligned by date when they all have a calendar of one frequency, else by index), keeps
// the chart in the Workspace and draws it on the cleared graph area; view mode 12. Nothing with
// an empty selection list; "Memoria insufficiente" when the values cannot be held.
void show_overlay_chart();

} // namespace quilmor
