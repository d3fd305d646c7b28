// The program's start: the folder named on the command line, the main window, the event loop.
#pragma once

#include <string>

namespace quilmor {

// The folder of the file named by the command-line arguments (joined with blanks, double quotes
// dropped): the text before the last "/", or "/" when that is the first character. Empty when
// the arguments name no folder (no arguments, or a bare file name).
std::string command_line_folder(int argc, char** argv);

// Builds the QApplication and the main window and runs the event loop; answers the exit code.
int run_application(int argc, char** argv);

} // namespace quilmor
