// The Hodrick-Prescott trend by a banded L D L' factorisation of I + lambda D'D and iterative
// refinement with residuals in long double.
#include "transform/hp_filter.h"

#include "files/huge_pages.h"
#include "threads/run_parts.h"
#include "transform/answers.h"
#include "transform/obtain_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace quilmor {

namespace {

using Real = long double;

// Row k of the lower triangle of A = I + lambda D'D: the diagonal, then the entries at columns
// k - 1 and k - 2.
struct BandRow {
    Real a;
    Real b;
    Real c;
};

// Column k of D meets the second-difference rows i = k - 2, k - 1, k (with coefficients 1, -2, 1
// from the left), those of them with 0 <= i <= n - 3.
BandRow band_row(std::size_t k, std::size_t n, Real lambda)
{
    const auto has = [n](std::size_t k_plus_two, std::size_t back) {
        // Row i = k - back exists: 0 <= k - back <= n - 3.
        return k_plus_two >= back + 2 && k_plus_two - back <= n - 1;
    };
    const std::size_t k2 = k + 2;
    const int diagonal = (has(k2, 0) ? 1 : 0) + (has(k2, 1) ? 4 : 0) + (has(k2, 2) ? 1 : 0);
    const int first = (has(k2, 1) ? -2 : 0) + (has(k2, 2) ? -2 : 0);
    const int second = has(k2, 2) ? 1 : 0;
    return {1 + lambda * diagonal, lambda * first, lambda * second};
}

// Row k of the factors: L's entries at columns k - 1 and k - 2, and D's k-th entry.
struct FactorRow {
    Real l1 = 0;
    Real l2 = 0;
    Real d = 1;
};

// The L D L' factors of A, row by row. Away from the ends A's rows are all alike, and the rows
// of the factors settle geometrically to those of the infinite matrix; from the first row that
// no longer differs from the one before by more than a few units in the last place, the rows are
// taken to be that one, up to the last two rows, which are factored apart.
class BandFactors {
  public:
    BandFactors(std::size_t n, Real lambda) : n_(n)
    {
        FactorRow before{}, last{};
        for (std::size_t k = 0; k < n; ++k) {
            if (settled_ && k < n - 2) {
                k = n - 2;
                before = last = head_.back();
            }
            const FactorRow row = factor(band_row(k, n, lambda), before, last, k);
            if (settled_)
                tail_[k - (n - 2)] = row;
            else
                head_.push_back(row);
            // Rows 2 … n - 3 have the inner matrix's entries; a row alike to its predecessor
            // there repeats to the end of them.
            if (!settled_ && k >= 3 && k + 3 <= n && close(row, last))
                settled_ = true;
            before = last;
            last = row;
        }
    }

    // Whether the rows settled before the end, and how many rows it took them: the solutions
    // of the recurrences of L and L' with no right-hand side decay at the same rate, so after a
    // few times as many steps the state a recurrence starts from is forgotten.
    bool settled() const { return settled_; }
    std::size_t settling_rows() const { return head_.size(); }

    const FactorRow& row(std::size_t k) const
    {
        if (k < head_.size())
            return head_[k];
        return k + 2 >= n_ ? tail_[k - (n_ - 2)] : head_.back();
    }

  private:
    static FactorRow factor(const BandRow& a, const FactorRow& before, const FactorRow& last,
                            std::size_t k)
    {
        FactorRow row;
        if (k >= 2)
            row.l2 = a.c / before.d;
        if (k >= 1)
            row.l1 = (a.b - row.l2 * last.l1 * before.d) / last.d;
        row.d = a.a - row.l2 * row.l2 * before.d - row.l1 * row.l1 * last.d;
        return row;
    }

    static bool close(const FactorRow& x, const FactorRow& y)
    {
        const auto near = [](Real u, Real v) {
            return std::fabs(u - v) <= 8 * LDBL_EPSILON * std::fabs(u);
        };
        return near(x.l1, y.l1) && near(x.l2, y.l2) && near(x.d, y.d);
    }

    std::size_t n_;
    bool settled_ = false;
    std::vector<FactorRow> head_;
    FactorRow tail_[2];
};

// The rows of L beyond the matrix, for the recurrences' ends.
const FactorRow no_row{0, 0, 1};

// Solving A x = r is two recurrences, L z = r forwards and L' x = D^-1 z backwards, each of which
// forgets where it started: a piece of the series may start either from zeros `warm_up` steps
// before its first value (after its neighbour's values) and reach it with the right state to the
// last bit, so the pieces run on threads of their own.
class BandSolver {
  public:
    BandSolver(const BandFactors& factors, std::size_t n, double* work)
        : f_(factors), n_(n), work_(work)
    {
        warm_up_ = 4 * f_.settling_rows() + 64;
        // Pieces only where the warm-up is a small part of each.
        if (f_.settled())
            parts_ = std::min(thread_count(8), n / (16 * warm_up_ + 65536) + 1);
    }

    std::size_t parts() const { return parts_; }

    // x = A^-1 r; `x` may be `r`. The work storage holds D^-1 z in between.
    void solve(const double* r, double* x) const
    {
        run_pieces(n_, parts_, [&](std::size_t, std::size_t begin, std::size_t end) {
            forward(r, begin, end);
        });
        run_pieces(n_, parts_, [&](std::size_t, std::size_t begin, std::size_t end) {
            backward(x, begin, end);
        });
    }

  private:
    void forward(const double* r, std::size_t begin, std::size_t end) const
    {
        Real z1 = 0, z2 = 0; // z_{k-1}, z_{k-2}
        for (std::size_t k = begin > warm_up_ ? begin - warm_up_ : 0; k < end; ++k) {
            const FactorRow& row = f_.row(k);
            const Real z = r[k] - row.l1 * z1 - row.l2 * z2;
            if (k >= begin)
                work_[k] = static_cast<double>(z / row.d);
            z2 = z1;
            z1 = z;
        }
    }

    void backward(double* x, std::size_t begin, std::size_t end) const
    {
        Real x1 = 0, x2 = 0; // x_{k+1}, x_{k+2}
        const std::size_t last = std::min(n_, end + warm_up_);
        for (std::size_t k = last; k-- > begin;) {
            const FactorRow& next = k + 1 < n_ ? f_.row(k + 1) : no_row;
            const FactorRow& after = k + 2 < n_ ? f_.row(k + 2) : no_row;
            const Real value = work_[k] - next.l1 * x1 - after.l2 * x2;
            if (k < end)
                x[k] = static_cast<double>(value);
            x2 = x1;
            x1 = value;
        }
    }

    const BandFactors& f_;
    std::size_t n_;
    double* work_;
    std::size_t warm_up_ = 0;
    std::size_t parts_ = 1;
};

// r = y - A x in long double, for the rows [begin, end).
void residual(const double* y, const double* x, std::size_t n, Real lambda, double* r,
              std::size_t begin, std::size_t end)
{
    // s_i = x_i - 2 x_{i+1} + x_{i+2} for 0 <= i <= n - 3, and 0 outside.
    const auto s = [&](std::size_t i_plus_two) -> Real {
        if (i_plus_two < 2 || i_plus_two + 1 > n)
            return 0;
        const std::size_t i = i_plus_two - 2;
        return static_cast<Real>(x[i]) - 2 * static_cast<Real>(x[i + 1]) +
               static_cast<Real>(x[i + 2]);
    };
    for (std::size_t k = begin; k < end; ++k) {
        const Real dd = s(k) - 2 * s(k + 1) + s(k + 2);
        r[k] = static_cast<double>(static_cast<Real>(y[k]) - x[k] - lambda * dd);
    }
}

// The threads for a pass over n values: one for each 65536, at most eight.
std::size_t parts_for(std::size_t n)
{
    return std::min(thread_count(8), n / 65536 + 1);
}

} // namespace

void hp_trend(const double* y, std::size_t n, double lambda, double* trend)
{
    if (n < 3 || lambda == 0) {
        std::copy(y, y + n, trend);
        return;
    }
    const Real l = lambda;
    const BandFactors factors(n, l);
    // Left uninitialised, on huge pages: every value is written before it is read, and the
    // pages are first touched by the threads that write them.
    const std::unique_ptr<double[]> storage(new double[2 * n]);
    advise_huge_pages(storage.get(), 2 * n * sizeof(double));
    double* const correction = storage.get();
    double* const work = storage.get() + n;
    const BandSolver solver(factors, n, work);
    const std::size_t parts = std::max(solver.parts(), parts_for(n));
    solver.solve(y, trend);
    // A step of refinement shrinks the error at least by a factor rho <= c cond(A) eps, where
    // cond(A) <= 1 + 16 lambda; with c = 1000 for safety, the error left after a correction of
    // size s is about rho s, and the refinement ends once that is below a rounding of the trend.
    const double rho = 1000 * (1 + 16 * lambda) * DBL_EPSILON;
    double last_size = HUGE_VAL;
    std::vector<double> sizes(parts), scales(parts);
    for (int step = 0; step < 8; ++step) {
        run_pieces(n, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
            residual(y, trend, n, l, correction, begin, end);
        });
        solver.solve(correction, correction);
        // The correction is added as it is measured; one that does not shrink is rounding
        // noise, taken away again: the trend is then as good as it gets.
        std::fill(sizes.begin(), sizes.end(), 0.0);
        std::fill(scales.begin(), scales.end(), 0.0);
        run_pieces(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            double size = 0, scale = 0;
            for (std::size_t k = begin; k < end; ++k) {
                size = std::max(size, std::fabs(correction[k]));
                scale = std::max(scale, std::fabs(trend[k]));
                trend[k] += correction[k];
            }
            sizes[part] = size;
            scales[part] = scale;
        });
        const double size = *std::max_element(sizes.begin(), sizes.end());
        const double scale = *std::max_element(scales.begin(), scales.end());
        if (!(size < last_size)) {
            run_pieces(n, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k)
                    trend[k] -= correction[k];
            });
            break;
        }
        if (size <= DBL_EPSILON * scale || (rho < 1 && rho * size <= DBL_EPSILON * scale))
            break;
        last_size = size;
    }
}

TransformResult take_hp_filter(std::span<const double> values, std::string_view answer, HpPart part)
{
    TransformResult result;
    if (values.empty() || answer.empty())
        return result;
    const double lambda = read_real_answer(answer);
    const auto refuse = [&](Refusal refusal) {
        result.outcome = TransformOutcome::refused;
        result.refusal = refusal;
        return result;
    };
    if (!(lambda >= 0) || !std::isfinite(lambda))
        return refuse(Refusal::lambda_not_valid);
    if (values.size() < 3)
        return refuse(Refusal::series_too_short_for_filter);
    if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
        return refuse(Refusal::series_not_numeric);
    if (!obtain_values(result, values.size()))
        return result;
    try {
        hp_trend(values.data(), values.size(), lambda, result.values.data());
    } catch (const std::bad_alloc&) {
        result.values = {};
        result.outcome = TransformOutcome::out_of_memory;
        return result;
    }
    if (part == HpPart::cycle)
        for (std::size_t k = 0; k < values.size(); ++k)
            result.values[k] = values[k] - result.values[k];
    result.outcome = TransformOutcome::changed;
    return result;
}

} // namespace quilmor
