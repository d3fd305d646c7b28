// FFTW's plans for the spectrum's transforms: the planner's lock, its room and its threads.
#include "analysis/fourier_plan.h"

#include "analysis/parallel_pieces.h"

#include <string_view>

namespace quilmor {

FourierBuffer allocate_buffer(std::size_t doubles)
{
    return FourierBuffer(
        static_cast<double*>(::operator new[](doubles * sizeof(double), std::align_val_t{64})));
}

std::recursive_mutex& planner_mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

int threads_with_room(std::ptrdiff_t points)
{
    const auto bytes = static_cast<std::size_t>(points) * 64 + (std::size_t(16) << 20);
    // The threads follow the length alone, not the processors the program may run on: FFTW
    // splits a transform differently for another count of threads, which can change the last
    // bits, and a series is to give the same bits however the program is started.
    const unsigned threads =
        static_cast<std::size_t>(points) < parallel_threshold ? 1 : most_threads;
    if (threads > 1) {
        try {
            ::operator delete(::operator new(bytes + threads * (std::size_t(72) << 20)));
            return static_cast<int>(threads);
        } catch (const std::bad_alloc&) {
        }
    }
    ::operator delete(::operator new(bytes));
    return 1;
}

void prepare_planner(int threads)
{
    static std::once_flag threads_ready;
    static bool threads_available = false;
    std::call_once(threads_ready, [] { threads_available = fftw_init_threads() != 0; });
    if (threads_available)
        fftw_plan_with_nthreads(threads);
}

FourierPlan plan_loop(const fftw_iodim64& dim, const fftw_iodim64& loop, fftw_complex* z, int sign,
                      int threads)
{
    FourierPlan plan(fftw_plan_guru64_dft(1, &dim, 1, &loop, z, z, sign, FFTW_ESTIMATE));
    if (!plan || threads == 1)
        return plan;
    char* text = fftw_sprint_plan(plan.get());
    const bool buffered = text && std::string_view(text).starts_with("(dft-buffered");
    fftw_free(text);
    if (buffered) {
        FourierPlan direct(
            fftw_plan_guru64_dft(1, &dim, 1, &loop, z, z, sign, FFTW_ESTIMATE | FFTW_NO_BUFFERING));
        if (direct)
            plan = std::move(direct);
    }
    return plan;
}

} // namespace quilmor
