// The multi-series analyses of the "&Analisi" menu over the selection list: the regression (or
// the correlation matrix alone) and the FDH efficiency analysis.
#pragma once

namespace quilmor {

// 1011: the regression of the selected entry's series on the other entries' series, with the
// intercept and trend columns as their flags ask, or only the variables' correlation matrix when
// the correlation-matrix flag is set. Writes "Quilmor.txt" (and, for a fitted regression,
// "QLstima.dat" and "QLresid.dat"), refreshes the path label and the file list and shows the
// report in the text window. The too-few-observations guard writes nothing and shows only its
// warning. The correlation-matrix flag is clear when it returns, whatever way it ends. The keys
// of a fitted regression are kept under "regression" (result_commands.h); a run that fits none
// forgets those of the run before.
void run_regression();

// 3777: the FDH analysis with the entries from the first to the selected one as inputs and the
// entries after it as outputs. Writes the four result files and "QLFDHMSR.txt", refreshes the
// path label and the file list and shows the report. Nothing happens in folder mode, without a
// selected entry, with the last entry selected, or when a file holds no value. The keys of the
// report are kept under "fdh"; a run that finds no DMU forgets those of the run before.
void run_fdh_analysis();

} // namespace quilmor
