// The parts of the main window that the controls and commands reach without the window itself:
// a menu item's check mark and the height of a client area.
#pragma once

class QWidget;

namespace quilmor {

// Sets the check mark of the main menu's item of `number` (nothing when the menu is gone).
void set_menu_check(int number, bool checked);

// Height of a window's client area: the central widget of the main window, the inside of a
// framed control, otherwise the whole widget.
int client_height(const QWidget* window);

} // namespace quilmor
