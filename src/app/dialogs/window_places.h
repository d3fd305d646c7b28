// Where the main window and the text window were last left, kept between sessions in the
// desktop's usual configuration place (QSettings: $XDG_CONFIG_HOME/Quilmor/Quilmor.conf), apart
// from the program's own settings file.
#pragma once

class QWidget;

namespace quilmor {

// Whether windows are placed where they were left and their places kept: off until the window
// program turns it on, so that batch mode and the tests start every window as designed.
void remember_window_places(bool on);
bool window_places_remembered();

// Gives `window` the size and position last kept under `key`, when remembering and one was kept
// (a place off every screen is brought back onto one); otherwise leaves it as it is.
void restore_window_place(QWidget* window, const char* key);

// Keeps the size and position of `window` under `key`, when remembering.
void keep_window_place(const QWidget* window, const char* key);

} // namespace quilmor
