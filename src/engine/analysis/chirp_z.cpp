// The chirp-z transform: smooth lengths, the kernel and its kept transform, the convolution.
#include "analysis/chirp_z.h"

#include <algorithm>

namespace quilmor {

// Prepares a kernel once and then convolves data with it on one lent buffer. The kernel is written
// into the buffer, transformed there and copied out to blocks, which frees the buffer for data;
// each run transforms the data in place, multiplies it by those blocks and transforms back.
// keep_kernel must therefore come before run, and both need ok() to hold. Lent blocks are held by
// pointer, so their storage must stay alive and unchanged as long as runs follow.
std::ptrdiff_t small_factor_length(std::ptrdiff_t minimum)
{
    std::ptrdiff_t best = 1;
    while (best < minimum)
        best *= 2;
    // Each 3^b 5^c below the best so far is doubled until it reaches the minimum. For 17 the start
    // is 32, 5 gives 20, 3 gives 24, 9 gives 18, and 27 ends the search at 18.
    std::ptrdiff_t p3 = 1;
    for (int threes = 0; threes <= 4 && p3 < best; ++threes, p3 *= 3)
        for (std::ptrdiff_t p5 = p3; p5 < best; p5 *= 5) {
            std::ptrdiff_t length = p5;
            while (length < minimum)
                length *= 2;
            best = std::min(best, length);
        }
    return best;
}

BlockStore::BlockStore(std::size_t count, std::size_t block, std::initializer_list<LentSpan> spans)
{
    blocks_.reserve(count);
    // The span is a copy, so advancing it leaves the caller's list alone. With blocks of 100, a
    // span of 250 gives two and its last 50 doubles go unused.
    for (LentSpan span : spans)
        while (blocks_.size() < count && span.doubles >= block) {
            blocks_.push_back(span.data);
            span.data += block;
            span.doubles -= block;
        }
    const std::size_t rest = count - blocks_.size();
    if (rest > 0) {
        own_ = std::make_unique_for_overwrite<double[]>(rest * block);
        for (std::size_t i = 0; i < rest; ++i)
            blocks_.push_back(own_.get() + i * block);
    }
}

void ChirpConvolution::keep_kernel(bool symmetric, std::initializer_list<LentSpan> spare)
{
    transform_->forward(work_);
    const std::ptrdiff_t columns = transform_->columns();
    kept_ = symmetric ? columns / 2 + 1 : columns;
    const auto block = 2 * static_cast<std::size_t>(transform_->rows());
    kernel_ = std::make_unique<BlockStore>(static_cast<std::size_t>(kept_), block, spare);
    in_parallel(static_cast<std::size_t>(kept_) * block, [&](std::size_t begin, std::size_t end) {
        // A piece counts doubles and may start inside a block, and blocks need not adjoin in
        // memory, so each copy stops at a block's end.
        for (std::size_t i = begin; i < end;) {
            const std::size_t b = i / block;
            const std::size_t offset = i - b * block;
            const std::size_t length = std::min(end - i, block - offset);
            std::copy_n(work_ + i, length, (*kernel_)[b] + offset);
            i += length;
        }
    });
}

void ChirpConvolution::run() const
{
    double* a = work_;
    transform_->forward(a);
    const std::ptrdiff_t rows = transform_->rows();
    const std::ptrdiff_t columns = transform_->columns();
    in_parallel(static_cast<std::size_t>(size_), [&](std::size_t begin, std::size_t end) {
        auto k2 = static_cast<std::ptrdiff_t>(begin) / rows;
        std::ptrdiff_t k1 = static_cast<std::ptrdiff_t>(begin) - k2 * rows;
        for (std::size_t k = begin; k < end; ++k) {
            // With 4 rows and 6 columns, blocks 0 to 3 are kept; k2 = 5, k1 = 1 is frequency 11,
            // whose mirror 13 = 1 + 6 * 2 lies in block 1 at position 2.
            const double* b = k2 < kept_ ? (*kernel_)[static_cast<std::size_t>(k2)] + 2 * k1
                                         : (*kernel_)[static_cast<std::size_t>(columns - k2)] +
                                               2 * (rows - 1 - k1);
            const double re = a[2 * k] * b[0] - a[2 * k + 1] * b[1];
            const double im = a[2 * k] * b[1] + a[2 * k + 1] * b[0];
            a[2 * k] = re;
            a[2 * k + 1] = im;
            if (++k1 == rows) {
                k1 = 0;
                ++k2;
            }
        }
    });
    transform_->backward(a);
}

void clear_points(double* work, std::ptrdiff_t from, std::ptrdiff_t to)
{
    // A negative count would become a huge unsigned one in the cast below.
    if (to <= from)
        return;
    in_parallel(static_cast<std::size_t>(2 * (to - from)), [&](std::size_t begin, std::size_t end) {
        std::fill(work + 2 * from + begin, work + 2 * from + end, 0.0);
    });
}

void write_kernel(double* work, std::ptrdiff_t size, const Chirp& chirp, std::ptrdiff_t ahead,
                  std::ptrdiff_t behind)
{
    const std::ptrdiff_t longest = std::max(ahead, behind);
    clear_points(work, ahead + 1, size - behind);
    in_parallel(static_cast<std::size_t>(longest + 1), [&](std::size_t begin, std::size_t end) {
        chirp.run(begin, end, [&](std::size_t j, double re, double im) {
            const auto at = static_cast<std::ptrdiff_t>(j);
            if (at <= ahead) {
                work[2 * at] = re;
                work[2 * at + 1] = -im;
            }
            // j = 0 has no mirror: it would land at 2 size, past the last point. The two ends stay
            // apart only if size > ahead + behind.
            if (at >= 1 && at <= behind) {
                work[2 * (size - at)] = re;
                work[2 * (size - at) + 1] = -im;
            }
        });
    });
}

FullChirp::FullChirp(std::ptrdiff_t length, double* work,
                     std::unique_ptr<FourStepTransform>& cached,
                     std::initializer_list<LentSpan> spare)
    : length_(length), convolution_(size_for(length), work, cached), chirp_(length)
{
    // Without a plan there is no transform for keep_kernel to call.
    if (!convolution_.ok())
        return;
    write_kernel(work, convolution_.size(), chirp_, length - 1, length - 1);
    convolution_.keep_kernel(true, spare);
}

} // namespace quilmor
