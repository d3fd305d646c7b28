// The progress indicator that long computations show over the path label, and the adapter that
// connects the engine's progress reports to it.
#pragma once

#include "analysis/progress_sink.h"

class QProgressBar;

namespace quilmor {

// Shows a new indicator for `total` calls of step_progress: a bar over the path label whose
// range is 0 .. total / step, where step = (total - 1) / 32767 + 1 calls make one visible step.
// A total of 0 or less shows no indicator, since no call would ever remove it. Answers the bar
// (null when none is shown).
QProgressBar* start_progress(int total);

// Counts one call; the bar advances on calls 1, 1 + step, 1 + 2 step, ... A negative `stop`
// removes the indicator at once; so does the call that reaches the total.
void step_progress(int stop);

// Counts `calls` calls of step_progress (0) at once: the bar is set once, to where those calls
// would have left it, and only when that moves it.
void advance_progress(int calls);

// Gives the path label back the current directory text, after an indicator covered it.
void restore_path_label();

// The engine's progress reports, shown with the indicator: start(total) starts one,
// advance(steps) counts that many calls.
class ProgressIndicatorSink final : public ProgressSink {
  public:
    void start(int total) override;
    void advance(int steps) override;
};

} // namespace quilmor
