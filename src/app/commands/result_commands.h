// Described results in the application: the keys of the last result of each kind, kept for batch
// `print`, and the common end of an analysis that writes a report and shows it.
#pragma once

#include "analysis/result_report.h"

#include <functional>
#include <string>

namespace quilmor {

// Keeps `keys` as the last result named `word`, replacing the one kept before.
void keep_result_keys(const std::string& word, ResultKeys keys);

// Keeps `make` as the way to the keys of the last result named `word`, in place of the keys
// themselves, for a result whose keys would take much memory (one per value of a long series):
// they are made when first asked for (and are not there while they cannot be held).
void keep_result_keys_maker(const std::string& word, std::function<ResultKeys()> make);

// Forgets the result named `word` (a run that ended without one).
void forget_result_keys(const std::string& word);

// The keys of the last result named `word`; null when none is kept.
const ResultKeys* kept_result_keys(const std::string& word);

// The end of an analysis with a report: keeps the result's keys under its word, writes its report
// into the current folder (replacing a file of that name safely), refreshes the file list and
// shows the report in the text window. When the report cannot be written, "Impossibile salvare
// il file" is shown instead and the keys are still kept. Answers whether the report was written.
bool show_result_report(const ResultDescription& result);

} // namespace quilmor
