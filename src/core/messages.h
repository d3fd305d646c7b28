// The main window's message boxes, shown through the dialogs in use.
#pragma once

#include <string>

namespace quilmor {

// A file warning: caption "Quilmor", the exclamation icon.
void show_file_warning(const std::string& text);

// A message with caption "Quilmor", an OK button and no icon.
void show_plain_message(const std::string& text);

}  // namespace quilmor
