// Running a batch script on the main window: each statement acts as the user's action it names,
// through handle_command, the lists and the keys, with the dialogs answered from the script.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quilmor {

class MainWindow;

// Lets everything that is pending run: the commands that were posted, the commands those post in
// turn, and the repaints they asked for; returns when a round of the event loop ran no command.
void run_pending_events();

// Runs the statements of `lines` (the script's lines; `script_name` names the script in error
// messages) on `window`, which must be shown. What the statements print, the message boxes and
// the text windows go to `out`; the first statement that cannot run, or whose command shows a
// message of any kind but a notice (its work failed), stops the script with
// "SCRIPT:LINE: what went wrong" on `err`. Answers 0 when every statement ran (or the script
// ended the program with "&Esci"), 1 otherwise. Installs scripted dialogs for the run.
int run_batch_script(MainWindow& window, const std::string& script_name,
                     const std::vector<std::string>& lines, std::FILE* out, std::FILE* err);

// A statement as --help and the manual page show it: its name, its form with its arguments
// (forms that differ parted by " | ", as "select NAME | select #K") and a line on what it does.
struct StatementHelp {
    const char* name;
    const char* synopsis;
    const char* summary;
};

// A name that `print` takes, and a line on what it writes.
struct PrintoutHelp {
    const char* word;
    const char* summary;
};

// The rows of the statement table and of the printout table, in their order.
std::vector<StatementHelp> statement_help();
std::vector<PrintoutHelp> printout_help();

} // namespace quilmor
