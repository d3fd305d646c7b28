// How a long computation reports its progress: the application connects it to its progress
// indicator, tests count the calls.
#pragma once

namespace quilmor {

// start(total) opens a phase of `total` steps (total >= 1); step() reports one of them. A phase
// is always followed by exactly `total` calls of step(), after which the phase is over.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void start(int total) = 0;
    virtual void step() = 0;
};

} // namespace quilmor
