// FFTW's plans for the spectrum's transforms and the storage they run on: aligned buffers, the
// planner's lock, the room a plan needs, and plans for loops of transforms.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace quilmor {

// Storage for the transforms, aligned for FFTW's vector code. Every buffer of one kind has the
// same alignment, so a plan made on one serves the next.
struct AlignedDelete {
    void operator()(double* p) const noexcept { ::operator delete[](p, std::align_val_t{64}); }
};
using FourierBuffer = std::unique_ptr<double[], AlignedDelete>;

// Throws std::bad_alloc when the storage cannot be had.
FourierBuffer allocate_buffer(std::size_t doubles);

inline fftw_complex* as_complex(double* p)
{
    return reinterpret_cast<fftw_complex*>(p);
}

// FFTW's planner is not reentrant: planning and destroying plans take this lock.
std::recursive_mutex& planner_mutex();

// An FFTW plan, destroyed under the planner's lock.
class FourierPlan {
  public:
    FourierPlan() = default;
    explicit FourierPlan(fftw_plan plan) : plan_(plan) {}
    FourierPlan(FourierPlan&& other) noexcept : plan_(std::exchange(other.plan_, nullptr)) {}
    FourierPlan& operator=(FourierPlan&& other) noexcept
    {
        if (this != &other) {
            reset();
            plan_ = std::exchange(other.plan_, nullptr);
        }
        return *this;
    }
    FourierPlan(const FourierPlan&) = delete;
    FourierPlan& operator=(const FourierPlan&) = delete;
    ~FourierPlan() { reset(); }

    fftw_plan get() const { return plan_; }
    explicit operator bool() const { return plan_ != nullptr; }

    void reset()
    {
        if (plan_) {
            std::lock_guard lock(planner_mutex());
            fftw_destroy_plan(plan_);
            plan_ = nullptr;
        }
    }

  private:
    fftw_plan plan_ = nullptr;
};

// FFTW ends the program when its planner cannot get memory for its tables (or a thread), so the
// room for them is checked first: about 64 bytes a point covers the tables and the buffers some
// plans use while they run, and each thread a stack and an allocation arena. Answers the
// threads to plan with (fewer when only they do not fit): as many for a length on any machine,
// so that the plan and its bits do not depend on the processors; throws std::bad_alloc when even
// one thread does not fit.
int threads_with_room(std::ptrdiff_t points);

// Lets FFTW plan with `threads` threads (its threads are made ready on the first call).
void prepare_planner(int threads);

// The transforms `dim` over `loop`, in place on z. On several threads FFTW's estimate picks for
// some lengths of a few thousand points (8820 and 11250, over 256 columns, among others) a plan
// that passes two transforms at a time through a buffer and starts its threads for each pair;
// those ran about ten times slower than the plans of the neighbouring lengths, so such a plan
// is made again without buffering.
FourierPlan plan_loop(const fftw_iodim64& dim, const fftw_iodim64& loop, fftw_complex* z, int sign,
                      int threads);

} // namespace quilmor
