// Least squares by a blocked Householder reduction of the equilibrated data, a column-pivoted QR
// of the resulting triangle, and iterative refinement in extended precision.
#include "regression/least_squares.h"

#include "regression/row_chunks.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace quilmor {

namespace {

template <typename T> using Matrix = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;
template <typename T> using Vector = Eigen::Matrix<T, Eigen::Dynamic, 1>;

// Rows reduced at a time: a block of them with the triangle above fits in the processor's cache.
constexpr std::size_t block_rows = 2048;

template <typename T> T magnitude(T x)
{
    return x < 0 ? -x : x;
}

// A power of two near 1 / (Euclidean norm of the column): scaling by it is exact. A column of
// zeros, or one holding a non-number or an infinity, keeps the scale 1.
double equilibrating_scale(const DesignColumn& c, std::size_t n)
{
    long double largest = 0;
    for (std::size_t i = 0; i < n; ++i)
        largest = std::max<long double>(largest, std::fabs(c.at(i)));
    if (!(largest > 0) || !std::isfinite(static_cast<double>(largest)))
        return 1.0;
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double v = c.at(i) / largest;
        sum += v * v;
    }
    const long double norm = largest * std::sqrt(sum);
    int exponent = 0;
    std::frexp(static_cast<double>(norm), &exponent);
    return std::ldexp(1.0, -exponent);
}

// The triangular factor (k x k, k = p + 1) of rows first ... end - 1 of [X D, c]: each block of
// rows is stacked under the triangle so far and reduced by Householder transformations.
template <typename T, typename Last>
Matrix<T> chunk_triangle(const std::vector<DesignColumn>& columns,
                         const std::vector<double>& scales, std::size_t first, std::size_t end,
                         Last& last)
{
    const Eigen::Index p = static_cast<Eigen::Index>(columns.size());
    const Eigen::Index k = p + 1;
    Matrix<T> stack = Matrix<T>::Zero(k + static_cast<Eigen::Index>(block_rows), k);
    Eigen::HouseholderQR<Matrix<T>> qr;
    for (std::size_t start = first; start < end; start += block_rows) {
        const std::size_t rows = std::min(block_rows, end - start);
        const Eigen::Index height = k + static_cast<Eigen::Index>(rows);
        for (Eigen::Index j = 0; j < p; ++j) {
            const DesignColumn& c = columns[static_cast<std::size_t>(j)];
            const T scale = static_cast<T>(scales[static_cast<std::size_t>(j)]);
            for (std::size_t i = 0; i < rows; ++i)
                stack(k + static_cast<Eigen::Index>(i), j) =
                    static_cast<T>(c.at(start + i)) * scale;
        }
        for (std::size_t i = 0; i < rows; ++i)
            stack(k + static_cast<Eigen::Index>(i), p) = last(start + i);
        qr.compute(stack.topRows(height));
        stack.topRows(k) = qr.matrixQR().topRows(k).template triangularView<Eigen::Upper>();
    }
    return stack.topRows(k);
}

// The triangular factor R (k x k) of [X D, c]: X the regressors, D their scales, c the last
// column given row by row. The chunks of rows are reduced on several threads and their triangles
// then stacked and reduced in chunk order, so R does not depend on the threads. The part of R
// that belongs to X never depends on c, so a second call with another c gives Q'c under the same
// triangle.
template <typename T, typename Last>
Matrix<T> triangular_factor(const std::vector<DesignColumn>& columns,
                            const std::vector<double>& scales, std::size_t n, Last last)
{
    const Eigen::Index k = static_cast<Eigen::Index>(columns.size()) + 1;
    std::vector<Matrix<T>> triangles(chunk_count(n));
    for_each_chunk(n, [&](std::size_t chunk, std::size_t first, std::size_t end) {
        triangles[chunk] = chunk_triangle<T>(columns, scales, first, end, last);
    });
    Matrix<T> stack(2 * k, k);
    stack.topRows(k) = triangles[0];
    Eigen::HouseholderQR<Matrix<T>> qr;
    for (std::size_t c = 1; c < triangles.size(); ++c) {
        stack.bottomRows(k) = triangles[c];
        qr.compute(stack);
        stack.topRows(k) = qr.matrixQR().topRows(k).template triangularView<Eigen::Upper>();
    }
    return stack.topRows(k);
}

// The wider type in which residuals are accumulated for a factorisation in T.
template <typename T> struct Wider;
template <> struct Wider<double> {
    using type = long double;
};
template <> struct Wider<long double> {
    using type = __float128;
};

template <typename T>
LeastSquaresFit fit_in(const DesignColumn& y, const std::vector<DesignColumn>& columns,
                       std::size_t n)
{
    using W = typename Wider<T>::type;
    LeastSquaresFit fit;
    const std::size_t p = columns.size();
    if (p == 0)
        return fit; // no regressor: refused, as an inverse of order 0 is
    const Eigen::Index ep = static_cast<Eigen::Index>(p);
    std::vector<double> scales(p);
    for (std::size_t j = 0; j < p; ++j)
        scales[j] = equilibrating_scale(columns[j], n);

    const Matrix<T> first = triangular_factor<T>(
        columns, scales, n, [&](std::size_t i) { return static_cast<T>(y.at(i)); });
    const Matrix<T> triangle = first.topLeftCorner(ep, ep).template triangularView<Eigen::Upper>();
    const Eigen::ColPivHouseholderQR<Matrix<T>> pivoted(triangle);
    const auto diagonal = pivoted.matrixQR().diagonal();
    const T largest = ep > 0 ? magnitude(diagonal(0)) : T(0);
    const T tolerance = static_cast<T>(rank_tolerance(static_cast<int>(n), static_cast<int>(p)));
    while (fit.rank < ep && magnitude(diagonal(fit.rank)) > tolerance * largest)
        ++fit.rank;
    if (fit.rank < ep)
        return fit;
    fit.full_rank = true;

    // beta of the scaled problem, kept in W so that the corrections add digits that T lacks.
    std::vector<W> beta(p);
    {
        const Vector<T> solved = pivoted.solve(Vector<T>(first.topRightCorner(ep, 1)));
        for (std::size_t j = 0; j < p; ++j)
            beta[j] = static_cast<W>(solved(static_cast<Eigen::Index>(j)));
    }
    const auto r2 = pivoted.matrixR().topLeftCorner(ep, ep).template triangularView<Eigen::Upper>();
    const auto& permutation = pivoted.colsPermutation();
    // The residuals r = y - X beta and the gradient g = X_s' r, both accumulated in W, and the
    // size of r's component in the column space, |R^-T P' g| (0 at the least squares solution).
    struct Residuals {
        std::vector<T> r;
        Vector<T> projected; // R^-T P' g
        W size = 0;
    };
    auto residuals_of = [&](const std::vector<W>& scaled) {
        Residuals out;
        out.r.resize(n);
        std::vector<W> b(p);
        for (std::size_t j = 0; j < p; ++j)
            b[j] = scaled[j] * static_cast<W>(scales[j]);
        std::vector<std::vector<W>> partial(chunk_count(n), std::vector<W>(p, W(0)));
        for_each_chunk(n, [&](std::size_t chunk, std::size_t first, std::size_t end) {
            std::vector<W>& g = partial[chunk];
            for (std::size_t i = first; i < end; ++i) {
                W r = static_cast<W>(y.at(i));
                for (std::size_t j = 0; j < p; ++j)
                    r -= static_cast<W>(columns[j].at(i)) * b[j];
                for (std::size_t j = 0; j < p; ++j)
                    g[j] += static_cast<W>(columns[j].at(i)) * static_cast<W>(scales[j]) * r;
                out.r[i] = static_cast<T>(r);
            }
        });
        std::vector<W> g(p, W(0));
        for (const std::vector<W>& part : partial)
            for (std::size_t j = 0; j < p; ++j)
                g[j] += part[j];
        Vector<T> gt(ep);
        for (std::size_t j = 0; j < p; ++j)
            gt(static_cast<Eigen::Index>(j)) = static_cast<T>(g[j]);
        out.projected = r2.transpose().solve(permutation.transpose() * gt);
        for (Eigen::Index j = 0; j < ep; ++j)
            out.size += static_cast<W>(out.projected(j)) * static_cast<W>(out.projected(j));
        return out;
    };
    auto added = [&](const Vector<T>& correction) {
        std::vector<W> next = beta;
        for (std::size_t j = 0; j < p; ++j)
            next[j] += static_cast<W>(correction(static_cast<Eigen::Index>(j)));
        return next;
    };
    // Refinement: each step corrects beta by the least squares solution for the current
    // residuals, taken first from the gradient through the triangle (R^-1 R^-T P' g: one pass
    // over the data) and, when that does not shrink the residuals' component in the column
    // space, from the residuals reduced under the same Householder transformations (as the first
    // solution was); a step is kept only when it shrinks that component.
    Residuals current = residuals_of(beta);
    // A correction below 2^-60 of the largest scaled coefficient can no longer change the
    // doubles reported: the refinement has converged.
    auto negligible = [&](const Vector<T>& correction) {
        W largest = 0, change = 0;
        for (std::size_t j = 0; j < p; ++j) {
            largest = std::max<W>(largest, magnitude(beta[j]));
            change = std::max<W>(
                change, magnitude(static_cast<W>(correction(static_cast<Eigen::Index>(j)))));
        }
        return change <= static_cast<W>(0x1p-60) * largest;
    };
    const int max_steps = 6;
    for (int step = 0; step < max_steps && current.size > 0; ++step) {
        const Vector<T> correction = permutation * r2.solve(current.projected);
        if (negligible(correction))
            break;
        std::vector<W> next = added(correction);
        Residuals after = residuals_of(next);
        if (!(after.size < current.size)) {
            const Matrix<T> again = triangular_factor<T>(
                columns, scales, n, [&](std::size_t i) { return current.r[i]; });
            next = added(pivoted.solve(Vector<T>(again.topRightCorner(ep, 1))));
            after = residuals_of(next);
            if (!(after.size < current.size))
                break;
        }
        beta = std::move(next);
        current = std::move(after);
        ++fit.refinement_steps;
    }

    fit.coefficients.resize(p);
    std::vector<W> b(p);
    for (std::size_t j = 0; j < p; ++j) {
        b[j] = beta[j] * static_cast<W>(scales[j]);
        fit.coefficients[j] = static_cast<double>(b[j]);
    }
    fit.fitted.resize(n);
    fit.residuals.resize(n);
    std::vector<long double> partial_sse(chunk_count(n), 0.0L);
    for_each_chunk(n, [&](std::size_t chunk, std::size_t first, std::size_t end) {
        long double sse = 0;
        for (std::size_t i = first; i < end; ++i) {
            W f = 0;
            for (std::size_t j = 0; j < p; ++j)
                f += static_cast<W>(columns[j].at(i)) * b[j];
            const W e = static_cast<W>(y.at(i)) - f;
            fit.fitted[i] = static_cast<double>(f);
            fit.residuals[i] = static_cast<double>(e);
            sse += static_cast<long double>(e) * static_cast<long double>(e);
        }
        partial_sse[chunk] = sse;
    });
    for (long double sse : partial_sse)
        fit.residual_sum_of_squares += sse;

    // (X_s' X_s)^-1 = P (R'R)^-1 P' for X_s P = Q R; then (X'X)^-1 = D (X_s' X_s)^-1 D.
    const Matrix<T> r =
        pivoted.matrixR().topLeftCorner(ep, ep).template triangularView<Eigen::Upper>();
    const Matrix<T> r_inverse =
        r.template triangularView<Eigen::Upper>().solve(Matrix<T>::Identity(ep, ep));
    const Matrix<T> unpivoted = pivoted.colsPermutation() * (r_inverse * r_inverse.transpose()) *
                                pivoted.colsPermutation().transpose();
    fit.inverse_products.resize(p * p);
    fit.scaled_inverse_products.resize(p * p);
    for (std::size_t a = 0; a < p; ++a)
        for (std::size_t c = 0; c < p; ++c) {
            const T scaled = unpivoted(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(c));
            fit.scaled_inverse_products[a * p + c] = static_cast<double>(scaled);
            fit.inverse_products[a * p + c] =
                static_cast<double>(scaled * static_cast<T>(scales[a]) * static_cast<T>(scales[c]));
        }
    fit.scales = scales;
    return fit;
}

} // namespace

double rank_tolerance(int observations, int parameters)
{
    return std::max(observations, parameters) * 0x1p-52;
}

LeastSquaresFit fit_least_squares(const DesignColumn& y, const std::vector<DesignColumn>& columns,
                                  std::size_t n)
{
    if (n * (columns.size() + 1) <= (std::size_t{1} << 20))
        return fit_in<long double>(y, columns, n);
    return fit_in<double>(y, columns, n);
}

} // namespace quilmor
