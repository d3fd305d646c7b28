// Message boxes over the main window.
#include "core/messages.h"

#include "core/workspace.h"
#include "files/user_dialogs.h"

#include <QMainWindow>

namespace quilmor {

namespace {

// Both message kinds go through one helper and differ only in icon. The text is decoded as UTF-8
// by its stored length, so an embedded zero byte does not cut it short.
void show(const std::string& text, MessageIcon icon)
{
    user_dialogs().show_message(workspace.main_window, QStringLiteral("Quilmor"),
                                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                icon);
}

}  // namespace

void show_file_warning(const std::string& text) { show(text, MessageIcon::Exclamation); }

void show_plain_message(const std::string& text) { show(text, MessageIcon::None); }

}  // namespace quilmor
