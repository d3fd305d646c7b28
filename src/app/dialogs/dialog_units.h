// Sizes of the program's dialogs, laid out in dialog units of the application's general font:
// a horizontal unit is a quarter of its average character width, a vertical one an eighth of
// its height.
#pragma once

#include <QFontMetrics>
#include <QMainWindow>
#include <QRect>

namespace quilmor {

inline QRect dialog_units_rect(const QFontMetrics& metrics, int x, int y, int width, int height)
{
    const int base_x = metrics.averageCharWidth();
    const int base_y = metrics.height();
    return QRect(x * base_x / 4, y * base_y / 8, width * base_x / 4, height * base_y / 8);
}

// The screen position of the point `place` of `owner`'s client area, where a dialog's place is
// given: in the main window that is its central widget, below the menu bar.
inline QPoint owner_client_to_global(const QWidget* owner, QPoint place)
{
    if (const auto* main = qobject_cast<const QMainWindow*>(owner))
        if (const QWidget* client = main->centralWidget())
            return client->mapToGlobal(place);
    return owner->mapToGlobal(place);
}

} // namespace quilmor
