// "S&tatistica", the statistics listing with the strongest waves on the graph area, and "&Onde",
// the export of the strongest waves as series files.
#pragma once

namespace quilmor {

// Draws the listing of the current series on the graph area, named by the selection list's
// selected entry, in the text colour or, with rotate colours on, in the next palette colour
// (taken once). Nothing without a current series or a selected entry.
void draw_statistics_listing();

// Command 2000: clears the graph area and draws the listing; the view mode stays, so the next
// repaint brings back the chart of the view.
void statistics_listing_command();

// Command 1006 (the dispatch has tested its guards): asks for the number of waves K (1 to 12)
// and writes "cose<k>.dat" and "seno<k>.dat" for the min(K, n / 2) strongest waves, then
// refreshes the file list. A file that cannot be written says "Impossibile salvare il file"
// (caption " ") once and stops the export; the pairs written before stay.
void save_waves_command();

} // namespace quilmor
