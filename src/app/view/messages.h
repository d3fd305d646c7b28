// The main window's message boxes, shown through the dialogs in use, each with what it means.
#pragma once

#include "dialogs/user_dialogs.h"
#include "files/series_file.h"

#include <string>

namespace quilmor {

// A file warning: caption "Quilmor", the exclamation icon; `kind` says whether the file could not
// be read or written, or the warning is a notice.
void show_file_warning(const std::string& text, MessageKind kind);

// A notice with caption "Quilmor", an OK button and no icon.
void show_plain_message(const std::string& text);

// "Impossibile salvare il file" with the caption " " (a single blank) and no icon: an output
// file that could not be written, `file_name` (bytes), which the message names to batch mode.
void show_cannot_save_message(const std::string& file_name = {});

// "Memoria insufficiente" with the caption "Quilmor" and no icon: a command that could not get
// the memory it needed, and did nothing.
void show_out_of_memory_message();

// The warnings of count_series_file, shown as file warnings: a file that cannot be opened was
// not read; one with a line that is not a number is read up to it, a notice.
class SeriesWarningBoxes final : public SeriesFileWarnings {
  public:
    void cannot_open(const std::string& name) override;
    void not_numeric(const std::string& name) override;
};

} // namespace quilmor
