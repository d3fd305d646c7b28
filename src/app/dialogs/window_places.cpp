// The windows' places between sessions, through QSettings in its native place.
#include "dialogs/window_places.h"

#include <QSettings>
#include <QWidget>

namespace quilmor {

namespace {

bool remembering = false;

// QSettings cannot be copied, so the object is built directly in the caller's variable, and each
// call opens the store anew.
QSettings places()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quilmor"),
                     QStringLiteral("Quilmor"));
}

// The key "main" becomes "windows/main", an entry in the group "windows".
QString geometry_key(const char* key)
{
    return QStringLiteral("windows/") + QLatin1String(key);
}

} // namespace

void remember_window_places(bool on)
{
    remembering = on;
}

bool window_places_remembered()
{
    return remembering;
}

void restore_window_place(QWidget* window, const char* key)
{
    if (!remembering || window == nullptr)
        return;
    // A key never written gives an invalid QVariant and so an empty array, which leaves the window
    // untouched.
    const QByteArray kept = places().value(geometry_key(key)).toByteArray();
    if (!kept.isEmpty())
        window->restoreGeometry(kept);
}

void keep_window_place(const QWidget* window, const char* key)
{
    if (!remembering || window == nullptr)
        return;
    QSettings settings = places();
    // The opaque bytes of saveGeometry also record a maximized or full-screen state, and only
    // restoreGeometry reads them back.
    settings.setValue(geometry_key(key), window->saveGeometry());
    settings.sync();
}

} // namespace quilmor
