// The chart commands of the "&Analisi" menu that draw the histogram, the pair charts and the
// radial chart on the graph area and set the view mode that repaints them.
#pragma once

namespace quilmor {

// 1010: the histogram of the current series on the cleared graph area; view mode 4.
void show_histogram();

// 6665, 6664, 6662: view mode 7, 6 or 5 and the cleared graph area, then the XY chart (the
// selection list's first and selected entries' files), the correlogram of the current series or
// the cross-correlation of the two files. The area stays cleared when there is nothing to draw.
void show_xy_chart();
void show_correlogram();
void show_cross_correlation();

// 6660: the radial chart of the current series over the radial period; view mode 8.
void show_radial_chart();

} // namespace quilmor
