// The least squares fit of the regression: an orthogonal factorisation of the data matrix (never
// the normal equations), with its numerical rank, refined estimates and (X'X)^-1.
#pragma once

#include <cstddef>
#include <vector>

namespace quilmor {

// One column of the regression's data, read in place: a series' values, the intercept's 1.0 or
// the trend's row number counted from 1.
struct DesignColumn {
    enum class Kind { values, ones, trend };
    Kind kind = Kind::values;
    const double* values = nullptr; // Values only: at least N doubles

    double at(std::size_t row) const
    {
        switch (kind) {
        case Kind::ones:
            return 1.0;
        case Kind::trend:
            return static_cast<double>(row + 1);
        case Kind::values:
            break;
        }
        return values[row];
    }
};

struct LeastSquaresFit {
    // Whether the numerical rank is p: when false nothing below is filled.
    bool full_rank = false;
    int rank = 0;
    // Refinement steps taken after the first solution.
    int refinement_steps = 0;
    std::vector<double> coefficients;     // beta, one per regressor column
    std::vector<double> inverse_products; // (X'X)^-1, p x p row-major
    // The same without the columns' units: (X_s'X_s)^-1 for X_s = X D, D = diag(scales), so that
    // (X'X)^-1 = D (X_s'X_s)^-1 D; finite for regressors of any magnitude, where the entries of
    // (X'X)^-1 overflow or vanish for regressors beyond about 1e+-154.
    std::vector<double> scaled_inverse_products;
    std::vector<double> scales;              // the columns' equilibrating powers of two
    std::vector<double> fitted;              // X beta, N values
    std::vector<double> residuals;           // y - X beta, N values
    long double residual_sum_of_squares = 0; // sum of the squared residuals
};

// The relative tolerance of the rank test: a column counts when the magnitude of its diagonal
// element of the column-pivoted triangular factor exceeds rank_tolerance(N, p) times the largest
// one, that is max(N, p) * 2^-52. The columns are equilibrated first, so the test looks at the
// data's own collinearity, not at their units.
double rank_tolerance(int observations, int parameters);

// Fits y on the regressor columns over the first n rows. Each column is scaled by a power of two
// near the reciprocal of its Euclidean norm (exactly, so the scaled data are the data); the
// scaled matrix [X y] is reduced to a triangle by Householder transformations a block of rows at
// a time, and the regressors' triangle is factored again with column pivoting, which together are
// the column-pivoted QR factorisation of X. Small problems (n times the columns up to 2^20) run in
// long double; larger ones in double. The solution is refined with residuals accumulated in a
// wider type (__float128 or long double) while the corrections shrink. (X'X)^-1 comes from the
// same factor, the pivoting undone and the scaling taken out.
LeastSquaresFit fit_least_squares(const DesignColumn& y, const std::vector<DesignColumn>& columns,
                                  std::size_t n);

} // namespace quilmor
