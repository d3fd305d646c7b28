// The main window's message boxes, shown through the dialogs in use.
#pragma once

#include "files/series_file.h"

#include <string>

namespace quilmor {

// A file warning: caption "Quilmor", the exclamation icon.
void show_file_warning(const std::string& text);

// A message with caption "Quilmor", an OK button and no icon.
void show_plain_message(const std::string& text);

// "Impossibile salvare il file" with the caption " " (a single blank) and no icon: an output
// file that could not be written.
void show_cannot_save_message();

// "Memoria insufficiente" with the caption "Quilmor" and no icon: a command that could not get
// the memory it needed, and did nothing.
void show_out_of_memory_message();

// The warnings of count_series_file, shown as file warnings.
class SeriesWarningBoxes final : public SeriesFileWarnings {
  public:
    void cannot_open(const std::string& name) override;
    void not_numeric(const std::string& name) override;
};

} // namespace quilmor
