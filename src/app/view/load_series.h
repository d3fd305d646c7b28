// Making the selected entry of the selection list the current series.
#pragma once

namespace quilmor {

// Command 116 with the selection-change code: reads the series file of the selected entry into
// the Workspace, computes its statistics, autocorrelation and spectrum and draws its line chart.
// A file that cannot be opened or holds a non-numeric line is reported; one that cannot be held
// in memory gives "Memoria insufficiente" and no current series.
void load_current_series();

} // namespace quilmor
