// The chirp-z transform: a transform of any length as a circular convolution of a smooth
// length, with its chirp, its kernel and the storage the kernel's transform is kept in.
#pragma once

#include "analysis/four_step_transform.h"
#include "analysis/parallel_pieces.h"
#include "analysis/unit_roots.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quilmor {

// The smallest length of at least `minimum` of the form 2^a 3^b 5^c with b <= 4. Measured on
// lengths of one to fifteen million, the transforms in four steps took 5 to 10 ns a point at
// these, and up to 20 at some lengths with a factor 7 or a higher power of 3 (2222640 =
// 2^4 3^4 5 7^3, 5292000 = 2^5 3^3 5^3 7^2, 6718464 = 2^10 3^8).
std::ptrdiff_t small_factor_length(std::ptrdiff_t minimum);

// A stretch of storage that some step lends to another while it is not in use.
struct LentSpan {
    double* data;
    std::size_t doubles;
};

// Room for `count` blocks of `block` doubles each: in the lent spans first (each block whole in
// one of them, in the order given), the rest in storage of its own. Throws std::bad_alloc when
// that storage cannot be had.
class BlockStore {
  public:
    BlockStore(std::size_t count, std::size_t block, std::initializer_list<LentSpan> spans);

    double* operator[](std::size_t i) const { return blocks_[i]; }

  private:
    std::vector<double*> blocks_;
    std::unique_ptr<double[]> own_;
};

// The chirp exp(-i pi j^2 / length) for runs of consecutive j: j^2 is reduced modulo 2 length
// in integers (carried from one j to the next by additions), so each value is as exact as the
// table's root for any j.
class Chirp {
  public:
    explicit Chirp(std::ptrdiff_t length)
        : period_(2 * static_cast<std::uint64_t>(length)),
          roots_(static_cast<std::ptrdiff_t>(period_))
    {
    }

    // Calls visit(j, re, im) for j = begin .. end - 1 in order.
    template <class Visit> void run(std::size_t begin, std::size_t end, const Visit& visit) const
    {
        const std::uint64_t first = begin % period_;
        std::uint64_t m = first * first % period_;
        std::uint64_t step = (2 * first + 1) % period_;
        for (std::size_t j = begin; j < end; ++j) {
            double re = 0;
            double im = 0;
            roots_.at(static_cast<std::ptrdiff_t>(m), re, im);
            visit(j, re, im);
            m += step;
            if (m >= period_)
                m -= period_;
            step += 2;
            if (step >= period_)
                step -= period_;
        }
    }

  private:
    std::uint64_t period_;
    UnitRoots roots_;
};

// A chirp-z convolution of `size` points on storage the caller lends: `work` (at least 2 size
// doubles, aligned as allocate_buffer aligns) holds first the kernel, then each time the data
// and the result. Only the kernel's transform is kept between runs, in blocks of the four-step
// order (a block is the `rows` positions of one column k2): in spare storage the caller lends
// where it has some, else in storage of its own. A circularly symmetric kernel (b_k = b_{M-k})
// has a symmetric transform (B_k = B_{M-k}); with k = k2 + columns k1 at position k1 + rows k2,
// the mirror of block k2 > 0 is block columns - k2 read backwards, so the blocks 0 .. columns / 2
// hold all of it, about half the storage.
class ChirpConvolution {
  public:
    // Plans the transform (kept in `cached`). Throws std::bad_alloc when there is no room to
    // plan; `ok()` is false when FFTW made no plan.
    ChirpConvolution(std::ptrdiff_t size, double* work, std::unique_ptr<FourStepTransform>& cached)
        : size_(size), work_(work), transform_(transform_of(cached, size, work))
    {
    }

    bool ok() const { return transform_ != nullptr; }
    std::ptrdiff_t size() const { return size_; }
    double* work() const { return work_; }

    // Transforms the kernel the caller wrote into work() and keeps the part of it that is
    // needed. Throws std::bad_alloc when the blocks that do not fit the spans cannot be had.
    void keep_kernel(bool symmetric, std::initializer_list<LentSpan> spare);

    // The circular convolution of work() with the kernel, in place and unnormalised (M times
    // the true one): work() is transformed forward, multiplied position by position by the
    // kernel's transform and transformed back.
    void run() const;

  private:
    std::ptrdiff_t size_;
    double* work_;
    const FourStepTransform* transform_;
    std::ptrdiff_t kept_ = 0;
    std::unique_ptr<BlockStore> kernel_;
};

// Zeros work[2 from .. 2 to - 1], on several threads when long.
void clear_points(double* work, std::ptrdiff_t from, std::ptrdiff_t to);

// The kernel conj(w_j) of the chirp w_j = exp(-i pi j^2 / length), written at k = j for
// j = 0 .. ahead and at k = M - j for j = 1 .. behind (M = size), zero elsewhere.
void write_kernel(double* work, std::ptrdiff_t size, const Chirp& chirp, std::ptrdiff_t ahead,
                  std::ptrdiff_t behind);

// The chirp-z transform of a complex sequence of `length` points at all of its bins: with
// w_t = exp(-i pi t^2 / length), Z_k = w_k sum_t (z_t w_t) conj(w_{k-t}), a convolution that a
// smooth length M >= 2 length - 1 holds without wrapping. Its kernel conj(w_j) at j = 0 ..
// length - 1 and at M - j is circularly symmetric, so half of its transform is kept.
class FullChirp {
  public:
    static std::ptrdiff_t size_for(std::ptrdiff_t length)
    {
        return small_factor_length(2 * length - 1);
    }

    // On `work` (2 size_for(length) doubles); the kernel's transform goes to `spare` where
    // it fits. Throws std::bad_alloc when there is no room to plan or to keep the kernel;
    // `ok()` is false when FFTW made no plan.
    FullChirp(std::ptrdiff_t length, double* work, std::unique_ptr<FourStepTransform>& cached,
              std::initializer_list<LentSpan> spare);

    bool ok() const { return convolution_.ok(); }

    // Z_k for k = 0 .. length - 1 into work[2k], work[2k + 1], from the points value(t, re, im)
    // gives for t = 0 .. length - 1.
    template <class Value> void transform(const Value& value) const
    {
        double* work = convolution_.work();
        in_parallel(static_cast<std::size_t>(length_), [&](std::size_t begin, std::size_t end) {
            chirp_.run(begin, end, [&](std::size_t t, double wr, double wi) {
                double zr = 0;
                double zi = 0;
                value(static_cast<std::ptrdiff_t>(t), zr, zi);
                work[2 * t] = zr * wr - zi * wi;
                work[2 * t + 1] = zr * wi + zi * wr;
            });
        });
        clear_points(work, length_, convolution_.size());
        convolution_.run();
        // Z_k = w_k Y_k / M in place of Y_k.
        const double scale = static_cast<double>(convolution_.size());
        in_parallel(static_cast<std::size_t>(length_), [&](std::size_t begin, std::size_t end) {
            chirp_.run(begin, end, [&](std::size_t k, double wr, double wi) {
                const double yr = work[2 * k] / scale;
                const double yi = work[2 * k + 1] / scale;
                work[2 * k] = wr * yr - wi * yi;
                work[2 * k + 1] = wr * yi + wi * yr;
            });
        });
    }

  private:
    std::ptrdiff_t length_;
    ChirpConvolution convolution_;
    Chirp chirp_;
};

} // namespace quilmor
