// handle_command: every menu item, accelerator key and control notification of the main window
// arrives here as a command word and is routed to its operation; post_command queues one.
#pragma once

#include "commands/command_table.h"

#include <functional>

class QObject;

namespace quilmor {

// Runs the command of `word` (number in the low 16 bits, notification code in the high 16).
// `source` is the control that sent it, null for the menu and the keys. A number that is not in
// the command table is ignored, and a command whose guard fails does nothing at all.
void handle_command(CommandWord word, QObject* source = nullptr);

// Queues `word` for the main window: it runs after the current command has returned, as if it
// had come from `source`. Nothing runs when the main window is gone by then.
void post_command(CommandWord word, QObject* source = nullptr);

// True when the guards let the command of `word` act on the Workspace as it is now (series
// count, view mode, browser mode, selection list, notification code).
bool command_guard_passes(CommandWord word);

// Called with every command word as handle_command starts on it; for tracing and tests.
void set_command_observer(std::function<void(CommandWord)> observer);

} // namespace quilmor
