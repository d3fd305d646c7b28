// Round tick values for a chart's scale, in steps of 1, 2 or 5 times a power of ten, and their
// labels in the C locale.
#pragma once

#include <string>
#include <vector>

namespace quilmor {

// The ticks of one scale: the step between them and the tick values, ascending, all within the
// scale's ends. `step` is 0 when there is only one tick (ends equal, or too close together for
// a step to tell them apart).
struct AxisTicks {
    double step = 0;
    std::vector<double> values;
};

// The smallest step of the form 1, 2 or 5 times a power of ten that is not below `raw_step`
// (a positive finite number); the largest finite such step when every larger one overflows.
double round_tick_step(double raw_step);

// Round ticks for the scale from `lo` to `hi` (either order), at most `max_ticks` (at least 2)
// of them and as many as that allows: every multiple of the step between the ends. Equal ends
// give one tick at that value; a non-finite end gives no ticks. Ranges from the tiniest to the
// largest doubles are handled without overflow: tick k is k times the step, never a running sum,
// so zero is exactly 0 and no rounding error accumulates.
AxisTicks axis_ticks(double lo, double hi, int max_ticks);

// The label of a tick value of a scale with this step: fixed-point with the step's decimals
// ("0.25" is not a step; "0.2", "-1.5", "2000") while the values are between 1e-5 and 1e6 in
// size, otherwise scientific with enough mantissa digits to tell neighbouring ticks apart
// ("1.2e-300", "3e+299"). Zero is "0". `largest` is the larger magnitude of the scale's ends.
std::string tick_label(double value, double step, double largest);

} // namespace quilmor
