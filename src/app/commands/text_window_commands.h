// The commands that open the text window: on a series file of the selection list, on the
// regression report and on the FDH report.
#pragma once

#include <string>

class QWidget;

namespace quilmor {

// Shows the file named by the Workspace's prompt value in the text window, as a series (the
// value-index strip) when the series-text flag is 1, over `owner` (null: the main window);
// returns when the window is closed. The accelerator bypass flag is 1 meanwhile.
void open_text_window(QWidget* owner = nullptr);

// The same on `file_name`, whose whole name is used however long; the prompt value gets the name
// cut to its field's size, as the one field that callers look at.
void open_text_window(QWidget* owner, const std::string& file_name);

// "Ed&ita serie": the text window on the series file `entry_name`, the text of the selection
// list's selected entry (relative to the current folder). The name is also left in the name
// buffer. The caller refreshes the file list afterwards, since a save may have added a file.
void edit_series_file(const std::string& entry_name);

// "R&isultati regrs/corr" and the end of the regression or correlation matrix: the text window on
// "Quilmor.txt" as a report; the prompt value is empty afterwards.
void show_regression_report();

// "&Riepilogo FDH" and the end of the FDH analysis: the text window on "QLFDHMSR.txt".
void show_fdh_report();

} // namespace quilmor
