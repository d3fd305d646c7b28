// The roots of unity: a table of all of them for short sizes, two short tables for long ones.
#include "analysis/unit_roots.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quilmor {

UnitRoots::UnitRoots(std::ptrdiff_t size)
    : size_(size), block_(size <= whole_table_limit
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

// The angle is first brought into the first octant by the symmetries of sine and cosine, so
// that its sine and cosine are exact to rounding whatever m is.
void UnitRoots::exact(std::ptrdiff_t m, double& re, double& im) const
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

} // namespace quilmor
