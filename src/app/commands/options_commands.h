// The commands of "&Opzioni": the colours of the three submenus of "C&olori" and Space, the
// switches with their check marks, the radial period and "Sal&va opzioni".
#pragma once

#include "files/series_file.h"

#include <string>

namespace quilmor {

// The palette index that item `number` of "&Linea" (2001-2009), "&Sfondo" (2021-2029) or
// "&Testo" (2031-2039) chooses: the bright colours for lines and text, the dark ones for the
// background; -1 for any other number.
int colour_command_palette_index(int number);

// 2001-2009: the line colour; 2031-2039: the text colour; 2021-2029: the background colour,
// with which the graph area is cleared at once. Nothing is drawn again.
void colour_command(int number);

// 7876, Space: the text colour becomes the next colour of the palette rotation.
void next_text_colour_command();

// The switches of "&Opzioni" that carry a check mark: 2999, 3001, 3002, 3003 and 7777.
enum class OptionSwitch { rotate_colours, trend, intercept, grid, comparison };

// Toggles the flag of `which` and sets the check mark of item `number`; rotate colours, trend
// and intercept also set their switch in the settings record; the grid clears the graph area
// with the new setting.
void toggle_switch_command(int number, OptionSwitch which);

// 6659: asks for the radial period; an answer v with 1 <= v <= series count - 1 becomes it,
// anything else leaves it as it was, silently.
void radial_period_command();

// The message shown when the settings file cannot be written (caption "Quilmor").
// 3004 "&Assi": toggles the charts' scales, sets the check mark and draws the view again with
// or without them. The switch is saved by "Sal&va opzioni" (a seventh line of the settings file).
void toggle_axes_command();

// 3005 "&Precisione completa": toggles the exact form of the series files the program writes
// (each value as the shortest text that reads back to it, not with six decimals) and sets the
// check mark.
void toggle_full_precision_command();

// The form the series files the program writes take now: exact while "&Precisione completa" is
// checked, six decimals otherwise.
SeriesNumberForm series_number_form();

// The message shown when the settings file cannot be written (caption "Quilmor").
std::string settings_not_saved_message(const std::string& path);

// 3000: writes the 19-byte settings record to the settings file. When it cannot be written the
// options stay in force and one message says so.
void save_settings();

} // namespace quilmor
