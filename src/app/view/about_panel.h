// The about panel: the program's icon and name on the graph area for two and a half seconds, at
// start-up and on "&Informazioni", driven by the main window's about timer.
#pragma once

namespace quilmor {

// "&Informazioni" and the creation of the main window: the panel is drawn 1 ms from now.
void show_about_panel();

// A tick of the about timer: the first draws the panel and sets the timer to 2500 ms, the
// second clears the graph area and stops the timer.
void about_timer_tick();

// Draws the panel on the graph area.
void draw_about_panel();

// Draws the program icon in its own size (32 x 32) with its top-left corner at (x, y) of the
// graph area.
void draw_icon(int x, int y);

} // namespace quilmor
