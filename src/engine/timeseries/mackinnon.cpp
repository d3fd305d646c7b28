// The published coefficients of MacKinnon's response surfaces for one variable.
#include "timeseries/mackinnon.h"

#include <boost/math/distributions/normal.hpp>

#include <cmath>
#include <limits>

namespace quilmor {

namespace {

struct PValueSurface {
    double tau_min;
    double tau_star;
    double tau_max;
    double small[3]; // g0, g1, g2 for tau <= tau_star
    double large[4]; // g0, g1, g2, g3 above it
};

// MacKinnon (1994), Table 3, N = 1, with the published scalings applied (the small-p g2 is
// tabulated times 100, the large-p g1 and g2 times 10 and g3 times 100).
constexpr PValueSurface p_value_surfaces[] = {
    {-18.83, -1.61, 2.74, {2.1659, 1.4412, 0.038269}, {1.7339, 0.93202, -0.12745, -0.010368}},
    {-16.18, -2.89, 0.70, {3.2512, 1.6047, 0.049588}, {2.5261, 0.61654, -0.37956, -0.060285}},
};

// MacKinnon (2010), Table 2, N = 1: b_inf, b1, b2, b3 at 1, 5 and 10 per cent.
constexpr double critical_surfaces[2][3][4] = {
    {{-3.43035, -6.5393, -16.786, -79.433},
     {-2.86154, -2.8903, -4.234, -40.040},
     {-2.56677, -1.5384, -2.809, 0.0}},
    {{-3.95877, -9.0531, -28.428, -134.155},
     {-3.41049, -4.3904, -9.036, -45.374},
     {-3.12705, -2.5856, -3.925, -22.380}},
};

int index_of(UnitRootCase terms)
{
    return terms == UnitRootCase::constant ? 0 : 1;
}

} // namespace

double mackinnon_p_value(double statistic, UnitRootCase terms)
{
    if (std::isnan(statistic))
        return statistic;
    const PValueSurface& s = p_value_surfaces[index_of(terms)];
    if (statistic > s.tau_max)
        return 1;
    if (statistic < s.tau_min)
        return 0;
    const double t = statistic;
    const double z = t <= s.tau_star
                         ? s.small[0] + t * (s.small[1] + t * s.small[2])
                         : s.large[0] + t * (s.large[1] + t * (s.large[2] + t * s.large[3]));
    return boost::math::cdf(boost::math::normal_distribution<double>(), z);
}

double mackinnon_critical_value(int level, int observations, UnitRootCase terms)
{
    const int row = level == 1 ? 0 : level == 5 ? 1 : level == 10 ? 2 : -1;
    if (row < 0 || observations < 1)
        return std::numeric_limits<double>::quiet_NaN();
    const double* b = critical_surfaces[index_of(terms)][row];
    const double inverse = 1.0 / observations;
    return b[0] + inverse * (b[1] + inverse * (b[2] + inverse * b[3]));
}

} // namespace quilmor
