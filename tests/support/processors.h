// The processors the calling thread may run on, and a scope that limits it to the first few of
// them, as a program started under taskset is: the threads it starts meanwhile inherit the limit.
#pragma once

#include <sched.h>

#include <cstddef>
#include <vector>

namespace quilmor {

// The processors of the calling thread's affinity mask, in order (none when it cannot be read).
inline std::vector<int> allowed_processors()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> allowed;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            allowed.push_back(cpu);
    return allowed;
}

// Limits the calling thread to the first `count` of its allowed processors until restore() or
// the end of the scope gives it its mask back. ok() tells whether the limit was set (not when
// fewer processors are allowed, or the mask could not be read or set).
class OnProcessors {
  public:
    explicit OnProcessors(std::size_t count)
    {
        CPU_ZERO(&original_);
        if (sched_getaffinity(0, sizeof original_, &original_) != 0)
            return;
        const std::vector<int> allowed = allowed_processors();
        if (count == 0 || count > allowed.size())
            return;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t k = 0; k < count; ++k)
            CPU_SET(allowed[k], &some);
        set_ = sched_setaffinity(0, sizeof some, &some) == 0;
    }
    OnProcessors(const OnProcessors&) = delete;
    OnProcessors& operator=(const OnProcessors&) = delete;
    ~OnProcessors() { restore(); }

    bool ok() const { return set_; }

    // Gives the thread its mask back; answers whether that worked (true when nothing was set).
    bool restore()
    {
        if (!set_)
            return true;
        set_ = false;
        return sched_setaffinity(0, sizeof original_, &original_) == 0;
    }

  private:
    cpu_set_t original_;
    bool set_ = false;
};

} // namespace quilmor
