// Making the selected entry of the selection list the current series.
#pragma once

#include <string>
#include <vector>

namespace quilmor {

// Command 116 with the selection-change code: reads the series file of the selected entry into
// the Workspace, computes its statistics, autocorrelation and spectrum and draws its line chart.
// A file that cannot be opened or holds a non-numeric line is reported; one that cannot be held
// in memory gives "Memoria insufficiente" and no current series.
void load_current_series();

// Values just written to the series file `name`, which the next load_current_series takes in
// place of reading that file back when it loads `name` (the values it would read, since the file
// writes each one exactly); any other load, or forget_handed_series, gives them up.
void hand_series_to_next_load(std::string name, std::vector<double>&& values);
void forget_handed_series();

// The current series holds the values just written to the series file `name` and their analysis
// (the import made it so while the file was written): the next load_current_series of `name`
// keeps it as it is and shows it as a load does, its calendar and line chart. Any other load,
// or forget_handed_series, gives that up.
void hand_current_series_to_next_load(std::string name);

} // namespace quilmor
