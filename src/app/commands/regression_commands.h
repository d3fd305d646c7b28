// The multi-series analyses of the "&Analisi" menu over the selection list: the regression (or
// the correlation matrix alone) and the FDH efficiency analysis.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quilmor {

// 1011: the regression of the selected entry's series on the other entries' series, with the
// intercept and trend columns as their flags ask, or only the variables' correlation matrix when
// the correlation-matrix flag is set. Writes "Quilmor.txt" (and, for a fitted regression,
// "QLstima.dat" and "QLresid.dat"), refreshes the path label and the file list and shows the
// report in the text window. The too-few-observations guard writes nothing and shows only its
// warning. The correlation-matrix flag is clear when it returns, whatever way it ends.
void run_regression();

// The numbers of the last regression that run_regression fitted in this session, at full
// precision (regression_numbers); empty when none has been fitted, or when the last run was
// refused or computed only the correlation matrix. Batch mode prints them.
const std::vector<std::pair<std::string, double>>& last_regression_numbers();

// 3777: the FDH analysis with the entries from the first to the selected one as inputs and the
// entries after it as outputs. Writes the four result files and "QLFDHMSR.txt", refreshes the
// path label and the file list and shows the report. Nothing happens in folder mode, without a
// selected entry, with the last entry selected, or when a file holds no value.
void run_fdh_analysis();

} // namespace quilmor
