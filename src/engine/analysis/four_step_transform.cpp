// The transform in four steps: the split of its length, its plans, the turn between the steps,
// and the plans kept for the current series' lengths.
#include "analysis/four_step_transform.h"

#include "analysis/parallel_pieces.h"

#include <mutex>
#include <utility>

namespace quilmor {

FourStepTransform::FourStepTransform(std::ptrdiff_t size, double* data) : size_(size), roots_(size)
{
    split(size);
    const int threads = threads_with_room(size);
    prepare_planner(threads);
    fftw_complex* z = as_complex(data);
    if (columns_ > 1) {
        const fftw_iodim64 dim{columns_, rows_, rows_};
        const fftw_iodim64 loop{rows_, 1, 1};
        columns_forward_ = plan_loop(dim, loop, z, FFTW_FORWARD, threads);
        columns_backward_ = plan_loop(dim, loop, z, FFTW_BACKWARD, threads);
    }
    const fftw_iodim64 dim{rows_, 1, 1};
    const fftw_iodim64 loop{columns_, rows_, rows_};
    rows_forward_ = plan_loop(dim, loop, z, FFTW_FORWARD, threads);
    rows_backward_ = plan_loop(dim, loop, z, FFTW_BACKWARD, threads);
}

void FourStepTransform::forward(double* data) const
{
    fftw_complex* z = as_complex(data);
    if (columns_ > 1) {
        fftw_execute_dft(columns_forward_.get(), z, z);
        turn(data, false);
    }
    fftw_execute_dft(rows_forward_.get(), z, z);
}

void FourStepTransform::backward(double* data) const
{
    fftw_complex* z = as_complex(data);
    fftw_execute_dft(rows_backward_.get(), z, z);
    if (columns_ > 1) {
        turn(data, true);
        fftw_execute_dft(columns_backward_.get(), z, z);
    }
}

// rows x columns = size with a few hundred columns: the strided transforms are then short and
// FFTW runs them across neighbouring rows at once, and the contiguous ones are long enough to
// cost little to plan. Measured on lengths of 10^7, about 256 columns was three times faster
// than a square split.
void FourStepTransform::split(std::ptrdiff_t size)
{
    rows_ = size;
    columns_ = 1;
    if (size < one_step_limit)
        return;
    constexpr std::ptrdiff_t preferred_columns = 256;
    for (std::ptrdiff_t c = preferred_columns; c <= 16 * preferred_columns; ++c)
        if (size % c == 0) {
            columns_ = c;
            rows_ = size / c;
            return;
        }
    for (std::ptrdiff_t c = preferred_columns - 1; c >= 2; --c)
        if (size % c == 0) {
            columns_ = c;
            rows_ = size / c;
            return;
        }
}

// Multiplies position t1 + rows k2 by exp(-+2 pi i t1 k2 / size).
void FourStepTransform::turn(double* data, bool inverse) const
{
    in_parallel(static_cast<std::size_t>(columns_), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k2 = begin; k2 < end; ++k2) {
            double* row = data + 2 * rows_ * static_cast<std::ptrdiff_t>(k2);
            std::ptrdiff_t m = 0;
            for (std::ptrdiff_t t1 = 0; t1 < rows_; ++t1) {
                double wr = 0;
                double wi = 0;
                roots_.at(m, wr, wi);
                if (inverse)
                    wi = -wi;
                const double zr = row[2 * t1];
                const double zi = row[2 * t1 + 1];
                row[2 * t1] = zr * wr - zi * wi;
                row[2 * t1 + 1] = zr * wi + zi * wr;
                m += static_cast<std::ptrdiff_t>(k2);
                if (m >= size_)
                    m -= size_;
            }
        }
    });
}

PlanCache& plan_cache()
{
    static PlanCache cache;
    return cache;
}

const FourStepTransform* transform_of(std::unique_ptr<FourStepTransform>& kept, std::ptrdiff_t size,
                                      double* data)
{
    std::lock_guard lock(planner_mutex());
    if (kept && kept->size() == size)
        return kept.get();
    kept.reset();
    auto made = std::make_unique<FourStepTransform>(size, data);
    if (!made->ok())
        return nullptr;
    kept = std::move(made);
    return kept.get();
}

} // namespace quilmor
