// How a long computation reports its progress: the application connects it to its progress
// indicator, tests count the steps. The one progress protocol of the engine.
#pragma once

namespace quilmor {

// start(total) opens a phase of `total` steps (total >= 1); advance(steps) reports that many more
// of them (steps >= 1). The steps of a phase add up to exactly `total`, after which the phase is
// over. A computation reports in whatever batches suit it (one call for a whole phase, or one
// per unit of work); the receiver shows what it needs of them.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void start(int total) = 0;
    virtual void advance(int steps) = 0;
};

} // namespace quilmor
