// Fisher's exact test of the dominant wave of a periodogram: the largest of m ordinates as a
// share of their sum, and the chance that white noise gives a share at least as large.
#pragma once

#include <cstdint>

namespace quilmor {

// The two tails of Fisher's statistic G = max_k I_k / sum_k I_k over m ordinates of a Gaussian
// white noise's periodogram, at g: upper = P(G > g), lower = P(G <= g) = 1 - upper.
//   upper = sum over j = 1 .. floor(1/g) of (-1)^(j-1) C(m, j) (1 - j g)^(m-1)
// (only the terms with j g < 1 are not zero). How each tail is computed so that it keeps its
// digits is told in fisher_test.cpp; both are numbers in [0, 1] for m >= 1 and g a number, not
// numbers otherwise.
struct FisherTails {
    double upper = 0;
    double lower = 0;
};

FisherTails fisher_g_tails(std::int64_t m, double g);

// The two ways the lower tail is computed where the alternating sum would cancel, for tests:
// the recursion of the cardinal B-spline (exact up to rounding, cost m floor(1/g)), and the
// Fourier inversion of the exponentially tilted sum of uniforms (for m of a few thousand and
// more, cost independent of m). Both answer P(G <= g) for 1/m < g < 1.
double fisher_lower_tail_by_recursion(std::int64_t m, double g);
double fisher_lower_tail_by_inversion(std::int64_t m, double g);

} // namespace quilmor
