// The cursor on the line chart of the current series: the arrow keys and "&Muovi indice".
#pragma once

#include <string_view>

namespace quilmor {

// 7675 (Right, `step` +1) and 7676 (Left, `step` -1): erases the marker, moves the cursor index
// within the series and shows the status line "dato numero %i, valore %f" and the marker there.
// A cursor index that a shortening of the series left beyond its end is first brought to the
// last value, with no marker erased, since where the old one lay is unknown. On a zoomed line
// chart the cursor moves within the range shown, and a cursor outside it comes to the range's
// nearer end; the status line still counts in the whole series.
void step_cursor_command(int step);

// 7678: erases the marker, asks "Indice posizione" with the 1-based number of the cursor's data
// point, and moves there when the answer's leading integer is a data point's number; any other
// answer, or a cancel, leaves the cursor where it was and the marker erased.
void move_cursor_command();

// The integer at the start of `answer` as the prompt's answers are read: leading blanks, a sign,
// digits; 0 when there are none, and 0 when the number does not fit in an int.
int leading_integer(std::string_view answer);

} // namespace quilmor
