// The program's start: the folder named on the command line, the main window, the event loop.
#pragma once

#include <string>
#include <vector>

namespace quilmor {

// The folder of the file named by the command-line arguments (joined with blanks, double quotes
// dropped): the text before the last "/", or "/" when that is the first character. Empty when
// the arguments name no folder (no arguments, or a bare file name).
std::string command_line_folder(int argc, char** argv);

// The files the command-line arguments name (double quotes dropped), made absolute: every
// argument when each names an existing regular file, else the arguments joined with blanks when
// that names one (a path with blanks given unquoted), else none.
std::vector<std::string> command_line_files(int argc, char** argv);

// Installs Qt's own Italian translation (qtbase_it from Qt's translations folder) in the
// application, so that the standard dialogs and buttons Qt draws speak Italian; false when it
// is not installed.
bool install_qt_translation();

// Builds the QApplication and the main window and runs the event loop; answers the exit code.
int run_application(int argc, char** argv);

} // namespace quilmor
