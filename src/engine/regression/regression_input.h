// Reading the series files of the selection list into the variables of a regression run.
#pragma once

#include "regression/regression.h"

#include <string>
#include <vector>

namespace quilmor {

class SeriesFileWarnings;

// Runs the regression (or, with options.correlation_only, the correlation matrix) on series
// files. `dependent` is the cursor entry of the selection list; `entries` is the whole list in
// order, and every entry other than the dependent becomes a regressor. Files are named
// relative to `folder` (empty: the current folder). Each file is read once (load_series_file),
// the dependent's first; when it holds no value no other file is read (nor warned about). N is
// the smallest count; with p >= N the outcome is too_few_observations. Otherwise
// compute_regression runs on the first N values of each file. When every file has a calendar
// beside it (read_calendar_beside), all of one frequency, the rows are instead the dates they all
// share, N their number, each series' values taken at those dates, and the result's row_dates
// says which. `warnings` receives the warnings of
// count_series_file and may be null; `progress` is called after counting the dependent, after
// counting the others, after reading the dependent, after reading the others, then as
// compute_regression calls it.
RegressionResult compute_regression_from_files(const std::string& folder,
                                               const std::string& dependent,
                                               const std::vector<std::string>& entries,
                                               const RegressionOptions& options,
                                               SeriesFileWarnings* warnings,
                                               const RegressionProgress& progress = {});

} // namespace quilmor
