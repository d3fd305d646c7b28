// The complex transform of long lengths in four steps, and the kept plans of the current
// series' lengths.
#pragma once

#include "analysis/fourier_plan.h"
#include "analysis/unit_roots.h"

#include <cstddef>
#include <memory>

namespace quilmor {

// A complex transform of `size` points in place, in four steps: with size = rows x columns,
// input index t = t1 + rows t2 and output index k = k2 + columns k1, `rows` transforms of
// `columns` points (strided), a multiplication by exp(-2 pi i t1 k2 / size), and `columns`
// transforms of `rows` points (contiguous). FFTW then plans and keeps only tables for
// transforms of about sqrt(size) points, where one transform of `size` points would cost a
// sine and cosine per point to plan. The result stays in the order the steps leave it:
// output k at position_of(k); backward() takes that order and gives the natural one.
class FourStepTransform {
  public:
    // Plans on `data` (2 size doubles, aligned as allocate_buffer aligns). Throws
    // std::bad_alloc when there is no room to plan; `ok()` is false when FFTW made no plan.
    FourStepTransform(std::ptrdiff_t size, double* data);

    bool ok() const
    {
        return rows_forward_ && rows_backward_ &&
               (columns_ == 1 || (columns_forward_ && columns_backward_));
    }
    std::ptrdiff_t size() const { return size_; }
    std::ptrdiff_t rows() const { return rows_; }
    std::ptrdiff_t columns() const { return columns_; }
    std::ptrdiff_t position_of(std::ptrdiff_t k) const
    {
        return k / columns_ + rows_ * (k % columns_);
    }

    void forward(double* data) const;

    // The unnormalised inverse (sum with exp(+2 pi i k t / size)).
    void backward(double* data) const;

  private:
    // Lengths below this are one FFTW transform; above it the four steps pay.
    static constexpr std::ptrdiff_t one_step_limit = std::ptrdiff_t(1) << 16;

    void split(std::ptrdiff_t size);
    void turn(double* data, bool inverse) const;

    std::ptrdiff_t size_;
    std::ptrdiff_t rows_ = 1;
    std::ptrdiff_t columns_ = 1;
    UnitRoots roots_;
    FourierPlan columns_forward_;
    FourierPlan columns_backward_;
    FourierPlan rows_forward_;
    FourierPlan rows_backward_;
};

// The transforms of the current series' lengths only: a new length gives up the plans of the
// old one. One for the lags (and, for most lengths, the spectrum), one for the chirp-z path.
struct PlanCache {
    std::unique_ptr<FourStepTransform> lags;
    std::unique_ptr<FourStepTransform> chirp;
};

PlanCache& plan_cache();

// The cached transform of `size` points, planned anew on `data` when the size changed. Throws
// std::bad_alloc when there is no room to plan; null when FFTW made no plan.
const FourStepTransform* transform_of(std::unique_ptr<FourStepTransform>& kept, std::ptrdiff_t size,
                                      double* data);

// The transforms of two real sequences a and b from Z, the transform of the complex sequence
// a + i b, at bin k: A_k = (Z_k + conj Z_j) / 2 and B_k = (Z_k - conj Z_j) / 2i, with zk and zj
// the parts of Z_k and of Z_j, j = length - k.
struct RealPair {
    double a_re;
    double a_im;
    double b_re;
    double b_im;
};

inline RealPair separate_real_pair(const double* zk, const double* zj)
{
    return {(zk[0] + zj[0]) / 2, (zk[1] - zj[1]) / 2, (zk[1] + zj[1]) / 2, (zj[0] - zk[0]) / 2};
}

} // namespace quilmor
