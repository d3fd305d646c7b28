// The program's command line: the window on the folder of a file, --batch SCRIPT, --help and
// --version; and the start of a batch run.
#pragma once

#include <string>

namespace quilmor {

enum class StartMode { window, batch, help, version, wrong };

struct CommandLine {
    StartMode mode = StartMode::window;
    std::string script;  // Batch: the script's file name, "-" for standard input
    std::string problem; // Wrong: what is wrong with it
};

// Reads the arguments before Qt sees them. An option is recognised only as the first argument;
// any other first argument beginning with "--" is wrong, and so is an option with missing or
// extra arguments. Everything else is the window's command line (the path of a file).
CommandLine parse_command_line(int argc, char** argv);

// The texts of --help and --version.
std::string usage_text();
std::string version_text();

// Runs `script` on the real main window, shown on the offscreen platform unless the user chose a
// platform, at its start size, without the about panel of start-up; answers the exit status
// (0 every statement ran, 1 a statement could not run, 2 the script cannot be read).
int run_batch_mode(int argc, char** argv, const std::string& script);

} // namespace quilmor
