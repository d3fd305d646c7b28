// Message boxes over the main window.
#include "view/messages.h"

#include "files/c_format.h"
#include "workspace/workspace.h"

#include <QMainWindow>

namespace quilmor {

namespace {

// Turns the UTF-8 bytes into a QString and hands them to the dialogs in use, with the main window
// as parent; the warnings and notices with the program's caption come through here.
void show(const std::string& text, MessageIcon icon, MessageKind kind)
{
    // The length is passed along, so the conversion takes the whole string and doesn't stop at a
    // zero byte.
    user_dialogs().show_message(workspace.main_window, QStringLiteral("Quilmor"),
                                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                icon, kind);
}

} // namespace

void show_file_warning(const std::string& text, MessageKind kind)
{
    show(text, MessageIcon::exclamation, kind);
}

void show_plain_message(const std::string& text)
{
    show(text, MessageIcon::none, MessageKind::notice);
}

// Calls the dialogs directly because show() fixes the caption and has no place for the file name.
void show_cannot_save_message(const std::string& file_name)
{
    user_dialogs().show_message(workspace.main_window, QStringLiteral(" "),
                                QString::fromUtf8(cannot_save_message), MessageIcon::none,
                                MessageKind::file_not_written, file_name);
}

void show_out_of_memory_message()
{
    show("Memoria insufficiente", MessageIcon::none, MessageKind::out_of_memory);
}

// The name replaces the placeholder in the warning's format, so it is passed as a C string.
void SeriesWarningBoxes::cannot_open(const std::string& name)
{
    show_file_warning(c_format(cannot_open_warning, name.c_str()), MessageKind::file_not_read);
}

void SeriesWarningBoxes::not_numeric(const std::string& name)
{
    show_file_warning(c_format(not_numeric_warning, name.c_str()), MessageKind::notice);
}

} // namespace quilmor
