// Making the selected entry of the selection list the current series.
#pragma once

#include <cstddef>

namespace quilmor {

// Command 116 with the selection-change code: reads the series file of the selected entry into
// the Workspace, computes its statistics, autocorrelation and spectrum and draws its line chart.
// A file that cannot be opened or holds a non-numeric line is reported; one that cannot be held
// in memory gives "Memoria insufficiente" and no current series.
void load_current_series();

// Bytes that a current series of `count` values needs: its four arrays and the working storage
// of the spectrum's Fourier path.
std::size_t series_memory_need(int count);

// Whether that many bytes may be asked for without risking the whole program: not more than
// the machine's physical memory.
bool memory_available_for(std::size_t bytes);

} // namespace quilmor
