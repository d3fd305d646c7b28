// Transposition, products, scaling and Gauss-Jordan inversion of dense row-major matrices.
#include "support/matrix.h"

#include "analysis/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace quilmor {

void transpose_matrix(const double* a, double* b, int rows, int cols)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            b[static_cast<size_t>(j) * rows + i] = a[static_cast<size_t>(i) * cols + j];
}

void multiply_matrices(const double* a, const double* b, double* c, int m, int k, int n)
{
    // Any loop order gives the same doubles so long as each element adds its terms in increasing
    // order of l. A small result (the cross products of the regression, k up to 10^5) is kept
    // whole while a and b are walked once along l; a larger one is built row by row.
    const size_t rows = static_cast<size_t>(m);
    const size_t cols = static_cast<size_t>(n);
    const size_t inner = static_cast<size_t>(k);
    std::fill(c, c + rows * cols, 0.0);
    if (rows * cols <= 4096) {
        for (size_t l = 0; l < inner; ++l) {
            const double* bl = b + l * cols;
            for (size_t i = 0; i < rows; ++i) {
                const double ail = a[i * inner + l];
                double* ci = c + i * cols;
                for (size_t j = 0; j < cols; ++j)
                    ci[j] += ail * bl[j];
            }
        }
        return;
    }
    for (size_t i = 0; i < rows; ++i) {
        double* ci = c + i * cols;
        const double* ai = a + i * inner;
        for (size_t l = 0; l < inner; ++l) {
            const double ail = ai[l];
            const double* bl = b + l * cols;
            for (size_t j = 0; j < cols; ++j)
                ci[j] += ail * bl[j];
        }
    }
}

void scale_and_add(const double* a, const double* b, double* c, int rows, int cols, double x)
{
    const size_t count = static_cast<size_t>(rows) * cols;
    for (size_t i = 0; i < count; ++i)
        c[i] = x * a[i] + b[i];
}

void scale_matrix(const double* a, double* b, int rows, int cols, double x)
{
    const size_t count = static_cast<size_t>(rows) * cols;
    for (size_t i = 0; i < count; ++i)
        b[i] = x * a[i];
}

int invert_matrix(int n, double* a)
{
    if (n <= 0)
        return 0;
    const size_t order = static_cast<size_t>(n);
    std::vector<double> w(a, a + order * order);
    std::vector<int> p(order);
    for (int l = 0; l < n; ++l)
        p[l] = l;
    auto at = [&](int i, int j) -> double& { return w[static_cast<size_t>(i) * order + j]; };

    double norm = 0.0;
    for (int i = 0; i < n; ++i) {
        double row_sum = 0.0;
        for (int j = 0; j < n; ++j)
            row_sum += std::fabs(at(i, j));
        if (row_sum > norm)
            norm = row_sum;
    }
    const double tolerance = machine_epsilon() * norm;

    for (int j = 0; j < n; ++j) {
        int r = j;
        double h = std::fabs(at(j, j));
        for (int k = j + 1; k < n; ++k) {
            if (std::fabs(at(k, j)) > h) {
                r = k;
                h = std::fabs(at(k, j));
            }
        }
        // Written as "not at least the tolerance" so that a pivot that is not a number fails too
        // instead of spreading through an inverse reported as good.
        if (!(h >= tolerance) || h == 0.0)
            return 0;
        if (r > j) {
            for (int c = 0; c < n; ++c)
                std::swap(at(j, c), at(r, c));
            std::swap(p[j], p[r]);
        }
        const double q = 1.0 / at(j, j);
        for (int m = 0; m < n; ++m)
            at(m, j) *= q;
        at(j, j) = q;
        for (int c = 0; c < n; ++c) {
            if (c == j)
                continue;
            const double wjc = at(j, c);
            for (int m = 0; m < n; ++m)
                if (m != j)
                    at(m, c) -= at(m, j) * wjc;
            at(j, c) = -q * wjc;
        }
    }

    std::vector<double> buffer(order);
    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < n; ++l)
            buffer[p[l]] = at(k, l);
        for (int l = 0; l < n; ++l)
            at(k, l) = buffer[l];
    }
    std::copy(w.begin(), w.end(), a);
    return n;
}

} // namespace quilmor
