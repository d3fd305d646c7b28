// Check marks of the main menu and client-area heights.
#include "view/window_parts.h"

#include "workspace/workspace.h"

#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QMenuBar>

namespace quilmor {

void set_menu_check(int number, bool checked)
{
    if (workspace.main_menu == nullptr)
        return;
    // Each item carries its command number; the menus' own entries carry none.
    for (QAction* action : workspace.main_menu->findChildren<QAction*>())
        if (action->data().isValid() && action->data().toInt() == number)
            action->setChecked(checked);
}

int client_height(const QWidget* window)
{
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
        return main->centralWidget() != nullptr ? main->centralWidget()->height() : 0;
    if (const auto* frame = qobject_cast<const QFrame*>(window))
        return frame->contentsRect().height();
    return window->height();
}

} // namespace quilmor
