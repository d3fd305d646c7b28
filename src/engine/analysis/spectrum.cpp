// Autocorrelation, spectrum and wave ranking: direct sums for short series, FFTW for long ones.
#include "analysis/spectrum.h"

#include "threads/run_parts.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quilmor {
namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

void report_phase(ProgressSink* progress, int total)
{
    if (!progress || total < 1)
        return;
    progress->start(total);
    progress->advance(total);
}

// Work on long series is shared among a few threads.
constexpr std::size_t parallel_threshold = std::size_t(1) << 16;
constexpr unsigned most_threads = 8;

unsigned thread_count_for(std::size_t work)
{
    if (work < parallel_threshold)
        return 1;
    return std::min(most_threads, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls body(begin, end) over pieces of 0 .. count - 1, on several threads when count is large.
template <class Body> void in_parallel(std::size_t count, const Body& body)
{
    run_pieces(count, thread_count_for(count),
               [&](std::size_t, std::size_t begin, std::size_t end) { body(begin, end); });
}

// Storage for the transforms, aligned for FFTW's vector code. Every buffer of one kind has the
// same alignment, so a plan made on one serves the next.
struct AlignedDelete {
    void operator()(double* p) const noexcept { ::operator delete[](p, std::align_val_t{64}); }
};
using FourierBuffer = std::unique_ptr<double[], AlignedDelete>;

// Throws std::bad_alloc when the storage cannot be had.
FourierBuffer allocate_buffer(std::size_t doubles)
{
    return FourierBuffer(
        static_cast<double*>(::operator new[](doubles * sizeof(double), std::align_val_t{64})));
}

fftw_complex* as_complex(double* p)
{
    return reinterpret_cast<fftw_complex*>(p);
}

// FFTW's planner is not reentrant: planning and destroying plans take this lock.
std::recursive_mutex& planner_mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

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
// threads to plan with (fewer when only they do not fit); throws std::bad_alloc when even one
// thread does not fit.
int threads_with_room(std::ptrdiff_t points)
{
    const auto bytes = static_cast<std::size_t>(points) * 64 + (std::size_t(16) << 20);
    const unsigned threads = thread_count_for(static_cast<std::size_t>(points));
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

// The roots of unity exp(-2 pi i m / size), m = 0 .. size - 1: for short sizes a table of all
// of them, each as exact as its sine and cosine; for long ones two tables of about sqrt(size)
// entries each (one product per root, accurate to a few units of the last place), so that no
// long table of sines and cosines has to be computed.
class UnitRoots {
  public:
    explicit UnitRoots(std::ptrdiff_t size)
        : size_(size),
          block_(size <= whole_table_limit
                     ? std::max<std::ptrdiff_t>(size, 1)
                     : static_cast<std::ptrdiff_t>(std::ceil(std::sqrt(double(size))))),
          fine_(2 * static_cast<std::size_t>(block_)),
          coarse_(2 * static_cast<std::size_t>(size / block_ + 1))
    {
        for (std::ptrdiff_t b = 0; b < block_; ++b)
            exact(b, fine_[2 * b], fine_[2 * b + 1]);
        for (std::ptrdiff_t a = 0; a <= size / block_; ++a)
            exact(a * block_, coarse_[2 * a], coarse_[2 * a + 1]);
    }

    // exp(-2 pi i m / size) for 0 <= m < size.
    void at(std::ptrdiff_t m, double& re, double& im) const
    {
        const std::ptrdiff_t a = m / block_;
        const std::ptrdiff_t b = m - a * block_;
        const double cr = coarse_[2 * a];
        const double ci = coarse_[2 * a + 1];
        const double fr = fine_[2 * b];
        const double fi = fine_[2 * b + 1];
        re = cr * fr - ci * fi;
        im = cr * fi + ci * fr;
    }

  private:
    static constexpr std::ptrdiff_t whole_table_limit = std::ptrdiff_t(1) << 17;

    // The angle is first brought into the first octant by the symmetries of sine and cosine,
    // so that its sine and cosine are exact to rounding whatever m is.
    void exact(std::ptrdiff_t m, double& re, double& im) const
    {
        const std::ptrdiff_t quarter = size_;
        const std::ptrdiff_t whole = 4 * size_;
        m = (4 * m) % whole;
        unsigned octant = 0;
        if (m > whole - m) {
            m = whole - m;
            octant |= 4;
        }
        if (m - quarter > 0) {
            m -= quarter;
            octant |= 2;
        }
        if (m > quarter - m) {
            m = quarter - m;
            octant |= 1;
        }
        const double angle = 2 * M_PI * (static_cast<double>(m) / static_cast<double>(whole));
        double c = std::cos(angle);
        double s = std::sin(angle);
        if (octant & 1)
            std::swap(c, s);
        if (octant & 2) {
            const double t = c;
            c = -s;
            s = t;
        }
        if (octant & 4)
            s = -s;
        re = c;
        im = -s;
    }

    std::ptrdiff_t size_;
    std::ptrdiff_t block_;
    std::vector<double> fine_;
    std::vector<double> coarse_;
};

// The transforms `dim` over `loop`, in place on z. On several threads FFTW's estimate picks for
// some lengths of a few thousand points (8820 and 11250, over 256 columns, among others) a plan
// that passes two transforms at a time through a buffer and starts its threads for each pair;
// those ran about ten times slower than the plans of the neighbouring lengths, so such a plan
// is made again without buffering.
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
    FourStepTransform(std::ptrdiff_t size, double* data) : size_(size), roots_(size)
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

    void forward(double* data) const
    {
        fftw_complex* z = as_complex(data);
        if (columns_ > 1) {
            fftw_execute_dft(columns_forward_.get(), z, z);
            turn(data, false);
        }
        fftw_execute_dft(rows_forward_.get(), z, z);
    }

    // The unnormalised inverse (sum with exp(+2 pi i k t / size)).
    void backward(double* data) const
    {
        fftw_complex* z = as_complex(data);
        fftw_execute_dft(rows_backward_.get(), z, z);
        if (columns_ > 1) {
            turn(data, true);
            fftw_execute_dft(columns_backward_.get(), z, z);
        }
    }

  private:
    // Lengths below this are one FFTW transform; above it the four steps pay.
    static constexpr std::ptrdiff_t one_step_limit = std::ptrdiff_t(1) << 16;

    // rows x columns = size with a few hundred columns: the strided transforms are then short
    // and FFTW runs them across neighbouring rows at once, and the contiguous ones are long
    // enough to cost little to plan. Measured on lengths of 10^7, about 256 columns was three
    // times faster than a square split.
    void split(std::ptrdiff_t size)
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
    void turn(double* data, bool inverse) const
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

PlanCache& plan_cache()
{
    static PlanCache cache;
    return cache;
}

// The cached transform of `size` points, planned anew on `data` when the size changed. Throws
// std::bad_alloc when there is no room to plan; null when FFTW made no plan.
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

void sum_directly(const double* values, double mean, double q, double omega, double* r, double* s,
                  int n, ProgressSink* progress)
{
    std::vector<double> d(values, values + n);
    for (double& v : d)
        v -= mean;
    if (progress)
        progress->start(n);
    for (int k = 0; k < n; ++k) {
        // In long double, so that lags of a series whose products nearly cancel keep their digits.
        long double sum = 0;
        for (int t = n - 1; t >= k; --t)
            sum += static_cast<long double>(d[t]) * d[t - k];
        r[k] = static_cast<double>(sum / q);
        if (progress)
            progress->advance(1);
    }
    const int p = n / 2;
    if (progress && p > 0)
        progress->start(p);
    for (int i = 1; i <= p; ++i) {
        const double frequency = i * omega;
        double sum = 0;
        for (int j = 1; j < n; ++j)
            sum += r[j] * std::cos(frequency * j);
        s[i - 1] = sum + 0.5;
        if (progress)
            progress->advance(1);
    }
}

// The largest prime factor of `size` (size >= 1; 1 for 1).
std::ptrdiff_t largest_prime_factor(std::ptrdiff_t size)
{
    std::ptrdiff_t largest = 1;
    for (std::ptrdiff_t f = 2; f * f <= size; ++f)
        while (size % f == 0) {
            size /= f;
            largest = f;
        }
    return size > 1 ? size : largest;
}

// Lengths whose prime factors are all at most this are transformed at full speed by FFTW.
constexpr std::ptrdiff_t fast_prime_limit = 13;

// The smallest length of at least `minimum` of the form 2^a 3^b 5^c with b <= 4. Measured on
// lengths of one to fifteen million, the transforms in four steps took 5 to 10 ns a point at
// these, and up to 20 at some lengths with a factor 7 or a higher power of 3 (2222640 =
// 2^4 3^4 5 7^3, 5292000 = 2^5 3^3 5^3 7^2, 6718464 = 2^10 3^8).
std::ptrdiff_t small_factor_length(std::ptrdiff_t minimum)
{
    std::ptrdiff_t best = 1;
    while (best < minimum)
        best *= 2;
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

// The deviations d_t = x_t - m times `scale`, a power of two that brings the largest of them
// to between 1/2 and 1: the squared transform bins then stay far from overflow for any series
// whose direct sums are finite, and the scaling itself is exact.
struct ScaledDeviations {
    const double* values;
    double mean;
    double scale;
    double operator()(std::ptrdiff_t t) const { return (values[t] - mean) * scale; }
};

ScaledDeviations scaled_deviations(const double* values, double mean, int n, int& exponent)
{
    double largest = 0;
    for (int t = 0; t < n; ++t)
        largest = std::max(largest, std::abs(values[t] - mean));
    exponent = 0;
    if (largest > 0 && std::isfinite(largest))
        std::frexp(largest, &exponent);
    return ScaledDeviations{values, mean, std::ldexp(1.0, -exponent)};
}

// A stretch of storage that some step lends to another while it is not in use.
struct Span {
    double* data;
    std::size_t doubles;
};

// Room for `count` blocks of `block` doubles each: in the lent spans first (each block whole in
// one of them, in the order given), the rest in storage of its own. Throws std::bad_alloc when
// that storage cannot be had.
class BlockStore {
  public:
    BlockStore(std::size_t count, std::size_t block, std::initializer_list<Span> spans)
    {
        blocks_.reserve(count);
        for (Span span : spans)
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
    void keep_kernel(bool symmetric, std::initializer_list<Span> spare)
    {
        transform_->forward(work_);
        const std::ptrdiff_t columns = transform_->columns();
        kept_ = symmetric ? columns / 2 + 1 : columns;
        const auto block = 2 * static_cast<std::size_t>(transform_->rows());
        kernel_ = std::make_unique<BlockStore>(static_cast<std::size_t>(kept_), block, spare);
        in_parallel(static_cast<std::size_t>(kept_) * block,
                    [&](std::size_t begin, std::size_t end) {
                        for (std::size_t i = begin; i < end;) {
                            const std::size_t b = i / block;
                            const std::size_t offset = i - b * block;
                            const std::size_t length = std::min(end - i, block - offset);
                            std::copy_n(work_ + i, length, (*kernel_)[b] + offset);
                            i += length;
                        }
                    });
    }

    // The circular convolution of work() with the kernel, in place and unnormalised (M times
    // the true one): work() is transformed forward, multiplied position by position by the
    // kernel's transform and transformed back.
    void run() const
    {
        double* a = work_;
        transform_->forward(a);
        const std::ptrdiff_t rows = transform_->rows();
        const std::ptrdiff_t columns = transform_->columns();
        in_parallel(static_cast<std::size_t>(size_), [&](std::size_t begin, std::size_t end) {
            auto k2 = static_cast<std::ptrdiff_t>(begin) / rows;
            std::ptrdiff_t k1 = static_cast<std::ptrdiff_t>(begin) - k2 * rows;
            for (std::size_t k = begin; k < end; ++k) {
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

  private:
    std::ptrdiff_t size_;
    double* work_;
    const FourStepTransform* transform_;
    std::ptrdiff_t kept_ = 0;
    std::unique_ptr<BlockStore> kernel_;
};

// Zeros work[2 from .. 2 to - 1], on several threads when long.
void clear_points(double* work, std::ptrdiff_t from, std::ptrdiff_t to)
{
    if (to <= from)
        return;
    in_parallel(static_cast<std::size_t>(2 * (to - from)), [&](std::size_t begin, std::size_t end) {
        std::fill(work + 2 * from + begin, work + 2 * from + end, 0.0);
    });
}

// The kernel conj(w_j) of the chirp w_j = exp(-i pi j^2 / length), written at k = j for
// j = 0 .. ahead and at k = M - j for j = 1 .. behind (M = size), zero elsewhere.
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
            if (at >= 1 && at <= behind) {
                work[2 * (size - at)] = re;
                work[2 * (size - at) + 1] = -im;
            }
        });
    });
}

// Writes a_t = x(t) w_t for t = 0 .. count - 1 into work and zeros up to `size`, where x(t) is
// the real value value(t).
template <class Value>
void write_chirped_values(double* work, std::ptrdiff_t size, const Chirp& chirp,
                          std::ptrdiff_t count, const Value& value)
{
    in_parallel(static_cast<std::size_t>(count), [&](std::size_t begin, std::size_t end) {
        chirp.run(begin, end, [&](std::size_t t, double re, double im) {
            const double v = value(static_cast<std::ptrdiff_t>(t));
            work[2 * t] = v * re;
            work[2 * t + 1] = v * im;
        });
    });
    clear_points(work, count, size);
}

// The length of the chirp-z transform of a real sequence of n = `length` values: with
// w_t = exp(-i pi t^2 / n), the n-point transform at bin i is
// X_i = w_i sum_t (x_t w_t) conj(w_{i-t}), a convolution that a smooth length M >= n + n / 2
// holds without wrapping for the bins 0 .. n / 2 asked for.
std::ptrdiff_t real_chirp_length(std::ptrdiff_t length)
{
    return small_factor_length(length + length / 2);
}

// The spectrum by the chirp-z transform, for an odd length n with no small factor to split off:
// |w_i| = 1, so |X_i|^2 = |Y_i|^2 / M^2 with Y the unnormalised inverse transform of the
// product. `work` holds 2 real_chirp_length(n) doubles; the kernel's transform is kept in r, s
// and storage of its own. Answers false when FFTW made no plan.
bool spectrum_by_chirp(const ScaledDeviations& d, double c0, double q, double* r, double* s, int n,
                       double* work)
{
    const int p = n / 2;
    const std::ptrdiff_t size = real_chirp_length(n);
    ChirpConvolution convolution(size, work, plan_cache().chirp);
    if (!convolution.ok())
        return false;
    const Chirp chirp(n);
    write_kernel(work, size, chirp, p, n - 1);
    convolution.keep_kernel(
        false, {Span{r, static_cast<std::size_t>(n)}, Span{s, static_cast<std::size_t>(p)}});
    write_chirped_values(work, size, chirp, n, d);
    convolution.run();
    const double scale = static_cast<double>(size);
    in_parallel(static_cast<std::size_t>(p), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin + 1; i <= end; ++i) {
            const double re = work[2 * i] / scale;
            const double im = work[2 * i + 1] / scale;
            s[i - 1] = (re * re + im * im - c0) / (2 * q) + 0.5;
        }
    });
    return true;
}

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
              std::initializer_list<Span> spare)
        : length_(length), convolution_(size_for(length), work, cached), chirp_(length)
    {
        if (!convolution_.ok())
            return;
        write_kernel(work, convolution_.size(), chirp_, length - 1, length - 1);
        convolution_.keep_kernel(true, spare);
    }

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

// Odd lengths with small factors are split: n = f n2 with f made of the odd primes up to
// fast_prime_limit, at most this.
constexpr std::ptrdiff_t largest_split = 63;

std::ptrdiff_t split_factor(std::ptrdiff_t n)
{
    std::ptrdiff_t f = 1;
    for (std::ptrdiff_t prime : {3, 5, 7, 11, 13})
        while ((n / f) % prime == 0 && f * prime <= largest_split)
            f *= prime;
    return f;
}

// The spectrum of an odd length n = f n2 (f > 1 from split_factor) in one step of decimation:
// the f real sub-series x_{f t2 + t1} (t1 = 0 .. f - 1) of n2 values each have the transforms
// Y_t1, taken two at a time as the parts of one complex sequence a + i b by the chirp-z
// transform (Y_a[k] = (Z_k + conj Z_{n2-k}) / 2, Y_b[k] = (Z_k - conj Z_{n2-k}) / 2i; the
// last one alone when f is odd), of which the bins k2 = 0 .. n2 / 2 are kept (in r, the bins
// of column k2 side by side). Then
// X_{k2 + n2 k1} = sum over t1 of exp(-2 pi i t1 k2 / n) exp(-2 pi i t1 k1 / f) Y_t1[k2],
// and since X_{n-k} = conj X_k the columns k2 = 0 .. n2 / 2 give every |X_k|^2. `work` holds
// 2 FullChirp::size_for(n2) doubles; the kernel's transform is kept in `spare` and s. Answers
// false when FFTW made no plan.
bool spectrum_by_split(const ScaledDeviations& d, double c0, double q, double* r, double* s, int n,
                       std::ptrdiff_t f, double* work, Span spare)
{
    const int p = n / 2;
    const std::ptrdiff_t n2 = n / f;
    const std::ptrdiff_t p2 = n2 / 2;
    const FullChirp chirp(n2, work, plan_cache().chirp,
                          {spare, Span{s, static_cast<std::size_t>(p)}});
    if (!chirp.ok())
        return false;
    // Column k2 >= 1 at r[2 f (k2 - 1)], column 0 here.
    std::vector<double> column0(2 * static_cast<std::size_t>(f));
    const auto column = [&](std::size_t k2) {
        return k2 == 0 ? column0.data() : r + 2 * f * static_cast<std::ptrdiff_t>(k2 - 1);
    };
    for (std::ptrdiff_t a = 0; a < f; a += 2) {
        const std::ptrdiff_t b = a + 1;
        if (b < f) {
            chirp.transform([&](std::ptrdiff_t t2, double& re, double& im) {
                re = d(f * t2 + a);
                im = d(f * t2 + b);
            });
        } else {
            chirp.transform([&](std::ptrdiff_t t2, double& re, double& im) {
                re = d(f * t2 + a);
                im = 0;
            });
        }
        in_parallel(static_cast<std::size_t>(p2 + 1), [&](std::size_t begin, std::size_t end) {
            for (std::size_t k2 = begin; k2 < end; ++k2) {
                const double* zk = work + 2 * k2;
                const double* zj = work + 2 * ((n2 - static_cast<std::ptrdiff_t>(k2)) % n2);
                double* to = column(k2);
                if (b < f) {
                    to[2 * a] = (zk[0] + zj[0]) / 2;
                    to[2 * a + 1] = (zk[1] - zj[1]) / 2;
                    to[2 * b] = (zk[1] + zj[1]) / 2;
                    to[2 * b + 1] = (zj[0] - zk[0]) / 2;
                } else {
                    to[2 * a] = zk[0];
                    to[2 * a + 1] = zk[1];
                }
            }
        });
    }
    const UnitRoots roots(n);
    const UnitRoots small_roots(f);
    std::vector<double> turns(2 * static_cast<std::size_t>(f));
    for (std::ptrdiff_t m = 0; m < f; ++m)
        small_roots.at(m, turns[2 * m], turns[2 * m + 1]);
    in_parallel(static_cast<std::size_t>(p2 + 1), [&](std::size_t begin, std::size_t end) {
        std::vector<double> u(2 * static_cast<std::size_t>(f));
        for (std::size_t k2 = begin; k2 < end; ++k2) {
            const double* y = column(k2);
            for (std::ptrdiff_t t1 = 0; t1 < f; ++t1) {
                double wr = 0;
                double wi = 0;
                roots.at(t1 * static_cast<std::ptrdiff_t>(k2), wr, wi);
                u[2 * t1] = wr * y[2 * t1] - wi * y[2 * t1 + 1];
                u[2 * t1 + 1] = wr * y[2 * t1 + 1] + wi * y[2 * t1];
            }
            for (std::ptrdiff_t k1 = 0; k1 < f; ++k1) {
                const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(k2) + n2 * k1;
                // Column 0 holds both k and n - k; each bin is written once.
                if (k == 0 || (k2 == 0 && k > p))
                    continue;
                double xr = 0;
                double xi = 0;
                std::ptrdiff_t m = 0;
                for (std::ptrdiff_t t1 = 0; t1 < f; ++t1) {
                    const double tr = turns[2 * m];
                    const double ti = turns[2 * m + 1];
                    xr += tr * u[2 * t1] - ti * u[2 * t1 + 1];
                    xi += tr * u[2 * t1 + 1] + ti * u[2 * t1];
                    m += k1;
                    if (m >= f)
                        m -= f;
                }
                const std::ptrdiff_t bin = k <= p ? k : n - k;
                s[bin - 1] = (xr * xr + xi * xi - c0) / (2 * q) + 0.5;
            }
        }
    });
    return true;
}

// The same for an even length n, on the pairs z_t = d_2t + i d_2t+1 (t < h = n / 2): their
// h-point transform Z by the chirp-z transform, then X_k = E_k + exp(-2 pi i k / n) O_k with
// E_k = (Z_k + conj Z_{h-k}) / 2 and O_k = (Z_k - conj Z_{h-k}) / 2i. Half of the kernel's
// transform is kept, in `spare`, r and s. `work` holds 2 paired_chirp_length(n) doubles.
// Answers false when FFTW made no plan.
std::ptrdiff_t paired_chirp_length(std::ptrdiff_t n)
{
    return FullChirp::size_for(n / 2);
}

bool spectrum_by_paired_chirp(const ScaledDeviations& d, double c0, double q, double* r, double* s,
                              int n, double* work, Span spare,
                              std::unique_ptr<FourStepTransform>& cached)
{
    const int h = n / 2;
    const FullChirp chirp(
        h, work, cached,
        {spare, Span{r, static_cast<std::size_t>(n)}, Span{s, static_cast<std::size_t>(h)}});
    if (!chirp.ok())
        return false;
    chirp.transform([&](std::ptrdiff_t t, double& re, double& im) {
        re = d(2 * t);
        im = d(2 * t + 1);
    });
    const UnitRoots roots(n);
    in_parallel(static_cast<std::size_t>(h), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto k = static_cast<std::ptrdiff_t>(i) + 1; // bins 1 .. h
            const double* zk = work + 2 * (k % h);
            const double* zj = work + 2 * ((h - k) % h);
            const double er = (zk[0] + zj[0]) / 2;
            const double ei = (zk[1] - zj[1]) / 2;
            const double or_ = (zk[1] + zj[1]) / 2;
            const double oi = (zj[0] - zk[0]) / 2;
            double wr = 0;
            double wi = 0;
            roots.at(k, wr, wi);
            const double xr = er + wr * or_ - wi * oi;
            const double xi = ei + wr * oi + wi * or_;
            s[k - 1] = (xr * xr + xi * xi - c0) / (2 * q) + 0.5;
        }
    });
    return true;
}

// With D the transform of the deviations d_t = x_t - m and c_k = sum over t of d_t d_{t-k}:
// |D|^2 at angle w is c_0 + 2 sum over k >= 1 of c_k cos(w k), so S_i comes from |D(i omega)|^2,
// the n-point transform at bin i. The inverse transform of |D|^2 over a length L >= 2n - 1 of
// zero-padded deviations gives L c_k exactly for k < n (the padding keeps the circular products
// from wrapping). L = 2N is even, and the real transforms of L points are complex ones of N
// points on the pairs (d_2t, d_2t+1). When n has only small prime factors, N = n and one
// transform serves both, bin 2i being the angle i omega; otherwise N is the smooth length just
// above n and the spectrum takes the chirp-z transform (of pairs of values for even n, of
// sub-series for odd n with small odd factors, of the whole series otherwise), so that no
// length is much slower than its smooth neighbours; it runs before the lags' transform, in the
// same buffer, and keeps its kernel in r and s, which are written after it. Everything is done on
// deviations scaled by a power of two (r and S do not depend on the scale). Throws std::bad_alloc
// when working storage cannot be had; answers false when FFTW made no plan.
bool sum_by_fourier_transform(const double* values, double mean, double q, double* r, double* s,
                              int n)
{
    const bool shared = largest_prime_factor(n) <= fast_prime_limit;
    const std::ptrdiff_t half = shared ? n : small_factor_length(n);
    const std::ptrdiff_t size = 2 * half;
    const int p = n / 2;

    int exponent = 0;
    const ScaledDeviations d = scaled_deviations(values, mean, n, exponent);
    const double scaled_q = std::ldexp(q, -2 * exponent);
    double c0 = 0;
    for (int t = n - 1; t >= 0; --t)
        c0 += d(t) * d(t);

    // One buffer serves the spectrum's chirp-z path first (longer than the lags' transform only
    // for odd lengths without small factors) and the lags' transform after it.
    const std::ptrdiff_t split = n % 2 == 0 ? 1 : split_factor(n);
    std::ptrdiff_t points = half;
    if (!shared && n % 2 != 0 && split == 1)
        points = std::max(points, real_chirp_length(n));
    FourierBuffer buffer = allocate_buffer(2 * static_cast<std::size_t>(points));
    double* z = buffer.get();
    const auto spare_beyond = [&](std::ptrdiff_t length) {
        return Span{z + 2 * length, 2 * static_cast<std::size_t>(points - length)};
    };
    if (shared || (n % 2 == 0 && paired_chirp_length(n) == half)) {
        std::lock_guard lock(planner_mutex());
        plan_cache().chirp.reset();
    }
    if (shared) {
        // The lags' transform gives the spectrum as well.
    } else if (n % 2 == 0) {
        const std::ptrdiff_t length = paired_chirp_length(n);
        auto& cached = length == half ? plan_cache().lags : plan_cache().chirp;
        if (!spectrum_by_paired_chirp(d, c0, scaled_q, r, s, n, z, spare_beyond(length), cached))
            return false;
    } else if (split > 1) {
        const std::ptrdiff_t length = FullChirp::size_for(n / split);
        if (!spectrum_by_split(d, c0, scaled_q, r, s, n, split, z, spare_beyond(length)))
            return false;
    } else if (!spectrum_by_chirp(d, c0, scaled_q, r, s, n, z)) {
        return false;
    }

    const FourStepTransform* transform = transform_of(plan_cache().lags, half, z);
    if (!transform)
        return false;
    in_parallel(static_cast<std::size_t>(size), [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t)
            z[t] = t < static_cast<std::size_t>(n) ? d(static_cast<std::ptrdiff_t>(t)) : 0.0;
    });
    transform->forward(z);

    // From the transform Z of the pairs, the power P_k = |X_k|^2 of the L-point transform X at
    // k and N - k together, and in their places the transform Z' whose inverse holds the
    // inverse of P in pairs again:
    //   X_k = E_k + w^k O_k, E_k = (Z_k + conj Z_{N-k}) / 2, O_k = (Z_k - conj Z_{N-k}) / 2i,
    //   X_{N-k} = conj(E_k - w^k O_k), with w = exp(-2 pi i / L);
    //   Z'_k = (P_k + P_{N-k}) + i (P_k - P_{N-k}) conj(w^k), Z'_{N-k} = (P_k + P_{N-k}) +
    //   i (P_k - P_{N-k}) w^k.
    const UnitRoots roots(size);
    const auto spectrum_at = [&](std::ptrdiff_t k, double power) {
        if (shared && k % 2 == 0 && k >= 2 && k / 2 <= p)
            s[k / 2 - 1] = (power - c0) / (2 * scaled_q) + 0.5;
    };
    in_parallel(static_cast<std::size_t>(half / 2 + 1), [&](std::size_t begin, std::size_t end) {
        for (std::size_t pair = begin; pair < end; ++pair) {
            const auto k = static_cast<std::ptrdiff_t>(pair);
            const std::ptrdiff_t j = half - k;
            double* zk = z + 2 * transform->position_of(k);
            if (k == 0) {
                const double even = zk[0];
                const double odd = zk[1];
                const double p0 = (even + odd) * (even + odd);
                const double pn = (even - odd) * (even - odd);
                spectrum_at(0, p0);
                spectrum_at(half, pn);
                zk[0] = p0 + pn;
                zk[1] = p0 - pn;
                continue;
            }
            if (k > j)
                continue;
            if (k == j) {
                const double pk = zk[0] * zk[0] + zk[1] * zk[1];
                spectrum_at(k, pk);
                zk[0] = 2 * pk;
                zk[1] = 0;
                continue;
            }
            double* zj = z + 2 * transform->position_of(j);
            const double er = (zk[0] + zj[0]) / 2;
            const double ei = (zk[1] - zj[1]) / 2;
            const double or_ = (zk[1] + zj[1]) / 2;
            const double oi = (zj[0] - zk[0]) / 2;
            double wr = 0;
            double wi = 0;
            roots.at(k, wr, wi);
            const double tr = wr * or_ - wi * oi;
            const double ti = wr * oi + wi * or_;
            const double pk = (er + tr) * (er + tr) + (ei + ti) * (ei + ti);
            const double pj = (er - tr) * (er - tr) + (ei - ti) * (ei - ti);
            spectrum_at(k, pk);
            spectrum_at(j, pj);
            const double sum = pk + pj;
            const double difference = pk - pj;
            zk[0] = sum + difference * wi;
            zk[1] = difference * wr;
            zj[0] = sum - difference * wi;
            zj[1] = difference * wr;
        }
    });
    transform->backward(z);
    r[0] = c0 / scaled_q;
    const double scale = static_cast<double>(size);
    in_parallel(static_cast<std::size_t>(n - 1), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin + 1; k <= end; ++k)
            r[k] = z[k] / scale / scaled_q;
    });
    return true;
}

// Keys whose unsigned order is the order of the numbers, with -0 and +0 equal (the bubble sort
// never swaps them): the sign bit set for positive values, every bit flipped for negative ones.
std::uint64_t order_key(double v)
{
    if (v == 0)
        v = 0.0;
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Runs body(0) .. body(tasks - 1), each on a thread of its own but the first, which runs here.
template <class Body> void in_tasks(int tasks, const Body& body)
{
    run_parts(static_cast<std::size_t>(std::max(tasks, 0)),
              [&](std::size_t t) { body(static_cast<int>(t)); });
}

// A spectrum value's key and its wave index; ordered by key, then index.
struct RankEntry {
    std::uint64_t key;
    int index;
};

bool operator<(const RankEntry& a, const RankEntry& b)
{
    return a.key < b.key || (a.key == b.key && a.index < b.index);
}

// Sorts entries[0 .. count-1], which are in ascending index order, by key: least-significant-
// digit radix sort in bytes, which is stable, so equal keys keep their index order. A byte
// that all keys share costs no pass. `spare` holds count entries of working storage.
void radix_sort(RankEntry* entries, RankEntry* spare, std::size_t count)
{
    constexpr int digits = 8;
    std::array<std::array<std::size_t, 256>, digits> histograms{};
    for (std::size_t i = 0; i < count; ++i)
        for (int d = 0; d < digits; ++d)
            ++histograms[static_cast<std::size_t>(d)][(entries[i].key >> (8 * d)) & 0xFF];
    RankEntry* from = entries;
    RankEntry* to = spare;
    for (int d = 0; d < digits; ++d) {
        auto& h = histograms[static_cast<std::size_t>(d)];
        const int shift = 8 * d;
        if (count == 0 || h[(from[0].key >> shift) & 0xFF] == count)
            continue;
        std::size_t offset = 0;
        for (std::size_t& c : h) {
            const std::size_t here = c;
            c = offset;
            offset += here;
        }
        for (std::size_t i = 0; i < count; ++i)
            to[h[(from[i].key >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries)
        std::copy(from, from + count, entries);
}

// Sorts the run indices[0 .. count-1] (ascending wave indices) by the keys of their spectrum
// values with ties in index order: pieces radix-sorted on several threads, then merged in
// pairs. Since (key, index) orders every entry apart, the result is the run's stable sort.
void sort_run(const double* spectrum, int* indices, std::size_t count)
{
    std::vector<RankEntry> entries(count);
    std::vector<RankEntry> spare(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {order_key(spectrum[indices[i] - 1]), indices[i]};
    const int pieces = static_cast<int>(thread_count_for(count));
    std::vector<std::size_t> bounds(static_cast<std::size_t>(pieces) + 1);
    for (int t = 0; t <= pieces; ++t)
        bounds[static_cast<std::size_t>(t)] =
            count / static_cast<std::size_t>(pieces) * static_cast<std::size_t>(t) +
            (t == pieces ? count % pieces : 0);
    in_tasks(pieces, [&](int t) {
        const std::size_t begin = bounds[static_cast<std::size_t>(t)];
        const std::size_t end = bounds[static_cast<std::size_t>(t) + 1];
        radix_sort(entries.data() + begin, spare.data() + begin, end - begin);
    });
    RankEntry* from = entries.data();
    RankEntry* to = spare.data();
    for (std::size_t width = 1; width < static_cast<std::size_t>(pieces); width *= 2) {
        const int merges =
            static_cast<int>((static_cast<std::size_t>(pieces) + 2 * width - 1) / (2 * width));
        in_tasks(merges, [&](int m) {
            const std::size_t first = 2 * width * static_cast<std::size_t>(m);
            const std::size_t middle = std::min<std::size_t>(first + width, pieces);
            const std::size_t last = std::min<std::size_t>(first + 2 * width, pieces);
            std::merge(from + bounds[first], from + bounds[middle], from + bounds[middle],
                       from + bounds[last], to + bounds[first]);
        });
        std::swap(from, to);
    }
    for (std::size_t i = 0; i < count; ++i)
        indices[i] = from[i].index;
}

} // namespace

SpectrumLayout compute_autocorrelation_spectrum(const double* values, const SeriesStatistics& stats,
                                                double* autocorrelation, double* spectrum,
                                                int* wave_indices, int count,
                                                ProgressSink* progress, SpectrumMethod method)
{
    SpectrumLayout layout;
    if (count < 1)
        return layout;
    const int n = count;
    const int p = n / 2;
    layout.angular_step = 8 * std::atan(1.0) / n;
    layout.point_count = p;

    const double q = stats.sum_sq_dev;
    if (method == SpectrumMethod::automatic)
        method = n <= direct_sums_limit ? SpectrumMethod::direct_sums
                                        : SpectrumMethod::fourier_transform;
    bool computed = false;
    if (q == 0) {
        // No variation: the autocorrelation is undefined (0 / 0) for every lag.
        report_phase(progress, n);
        report_phase(progress, p);
    } else if (method == SpectrumMethod::direct_sums) {
        sum_directly(values, stats.mean, q, layout.angular_step, autocorrelation, spectrum, n,
                     progress);
        computed = true;
    } else {
        computed = sum_by_fourier_transform(values, stats.mean, q, autocorrelation, spectrum, n);
        report_phase(progress, n);
        report_phase(progress, p);
        layout.complete = computed;
    }
    if (!computed) {
        std::fill(autocorrelation, autocorrelation + n, not_a_number);
        std::fill(spectrum, spectrum + p, not_a_number);
    }
    rank_waves(spectrum, wave_indices, p);
    return layout;
}

// The bubble sort swaps neighbours only when the left value is strictly greater, so a
// non-number (every comparison false) never moves and no entry ever crosses it: each run of
// numbers between non-numbers is sorted on its own. Within a run starting at position L, pass s
// bubbles the smallest entry of positions max(L, s - 1) .. end to the front of that range, so
// after pass s at least s - L front positions of the run hold its smallest entries in order;
// after the last pass (s = p - 1), or at a pass without swaps, the whole run is sorted. Swapping
// only strict inversions keeps equal values in their order: the run ends as its stable sort.
void rank_waves(const double* spectrum, int* wave_indices, int point_count)
{
    for (int i = 0; i < point_count; ++i)
        wave_indices[i] = i + 1;
    // Each run starts in index order and the sort is stable, so ties keep the lower index in
    // front: exactly the run's stable sort.
    constexpr std::size_t radix_threshold = 256;
    int begin = 0;
    while (begin < point_count) {
        if (std::isnan(spectrum[begin])) {
            ++begin;
            continue;
        }
        int end = begin;
        while (end < point_count && !std::isnan(spectrum[end]))
            ++end;
        int* run = wave_indices + begin;
        const auto count = static_cast<std::size_t>(end - begin);
        if (count >= radix_threshold)
            sort_run(spectrum, run, count);
        else
            std::stable_sort(run, run + count, [spectrum](int a, int b) {
                return spectrum[a - 1] < spectrum[b - 1];
            });
        begin = end;
    }
}

} // namespace quilmor
