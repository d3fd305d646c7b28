// The commands of "S&alva" that write the current series, its autocorrelation or its spectrum
// as a new series file under a name the user gives.
#pragma once

#include <string>

namespace quilmor {

// The name 1005 proposes for a series label's text (bytes): the text up to its first full stop
// (at most 95 bytes), empty when that is "<serie>", the label before any load.
std::string proposed_series_name(const std::string& label_text);

// What each command of "S&alva" writes: 1005 the series values, 6777 the autocorrelation, 6888
// the spectrum.
enum class SavedArray { series, autocorrelation, spectrum };

// Commands 1005, 6777 and 6888 (the dispatch has tested their guards): asks for a name, writes
// "<name>.dat" in the current folder (a file of that name is replaced), says "Impossibile
// salvare il file" (caption " ") when it cannot be written, and refreshes the file list. Cancel
// or an empty name does nothing.
void save_series_command(SavedArray array);

} // namespace quilmor
