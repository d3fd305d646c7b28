// The accelerator keys of the main window: an application event filter turns the keys of the
// command table into commands whichever control has the focus, so Tab, Insert, Delete, Left, Right
// and Space never reach the lists. It stands aside while a modal window is open or the bypass flag
// is set.
#pragma once

#include "commands/command_table.h"

class QKeyEvent;
class QMainWindow;

namespace quilmor {

// The command number of an accelerator key, 0 when the key is none of them.
int accelerator_command(const QKeyEvent& event);

// Installs the filter for `main_window` (owned by it, removed with it).
void install_accelerators(QMainWindow* main_window);

} // namespace quilmor
