// The commands of "&Trasformazioni": each asks what it needs, runs its kernel, and on success
// makes the result the current series and ends in the common refresh.
#pragma once

namespace quilmor {

// Commands 1020-1028, 1051-1060, 4501 and 4777 (the dispatch has tested their guards). A
// refusal shows its warning (caption " ") and leaves the series, its derived arrays, the view
// mode and the graph area as they were; so does a result that cannot be held in memory, after
// "Memoria insufficiente". Any other number does nothing.
void run_transformation(int number);

// Where the labels of the differences and the cumulation go: x = 2, y = H - h - 1 for a graph
// area H pixels high and the line height h.
int transformation_label_y(int area_height, int line_height);

} // namespace quilmor
