// The smoothed spectrum of the current series with its band and Fisher's test ("&Analisi").
#pragma once

namespace quilmor {

// 8030: asks the kernels' widths and the taper proportion, estimates the smoothed spectrum of the
// current series (at least three values, the dispatch's guard), shows it as view mode 10 and its
// report "QLspettro.txt" in the text window, and keeps its keys for `print smoothed_spectrum`.
// Cancel, an answer it cannot read (widths not odd, a proportion outside 0 to 0.5) or a kernel
// wider than the series does nothing.
void show_smoothed_spectrum();

} // namespace quilmor
