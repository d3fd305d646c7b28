// The limiting null laws of the KPSS statistics: the integral over [0, 1] of the square of the
// Brownian bridge (level test, the Cramer-von Mises omega^2 law) and of the second-level Brownian
// bridge (trend test), computed from their eigenvalues, not read off a table.
#pragma once

namespace quilmor {

enum class BridgeLevel {
    first,  // V(r) = W(r) - r W(1); eigenvalues 1 / (k pi)^2
    second, // the residual of W on 1 and r; eigenvalues 1 / (2 k pi)^2 and 1 / (2 z_k)^2, z_k
            // the positive roots of tan z = z
};

// P(integral of V(r)^2 dr > x), by Smirnov's formula: with D(u) = prod_j (1 - u lambda_j) (for
// the first level sin(sqrt u) / sqrt u, for the second 12 (2 - sqrt u sin sqrt u - 2 cos sqrt u)
// / u^2) and 1 / lambda_j in ascending order g_1 < g_2 < ...,
// P = (1 / pi) sum_k (-1)^(k+1) integral from g_(2k-1) to g_(2k) of e^(-u x / 2) / (u sqrt(-D(u)))
// du, each integral by adaptive Gauss-Kronrod quadrature after u = g_(2k-1) + (g_(2k) - g_(2k-1))
// (1 - cos t) / 2 takes away its end points' singularities, the terms added until they vanish.
// 1 for x <= 0, not a number for a not-a-number x.
double bridge_integral_upper_tail(double x, BridgeLevel level);

// The x at which the upper tail is `probability` (0 < probability < 1).
double bridge_integral_quantile(double probability, BridgeLevel level);

} // namespace quilmor
