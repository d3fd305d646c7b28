// The roots of unity of a transform length, as the spectrum's transforms and chirps use them.
#pragma once

#include <cstddef>
#include <vector>

namespace quilmor {

// The roots of unity exp(-2 pi i m / size), m = 0 .. size - 1: for short sizes a table of all
// of them, each as exact as its sine and cosine; for long ones two tables of about sqrt(size)
// entries each (one product per root, accurate to a few units of the last place), so that no
// long table of sines and cosines has to be computed.
class UnitRoots {
  public:
    explicit UnitRoots(std::ptrdiff_t size);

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

    void exact(std::ptrdiff_t m, double& re, double& im) const;

    std::ptrdiff_t size_;
    std::ptrdiff_t block_;
    std::vector<double> fine_;
    std::vector<double> coarse_;
};

} // namespace quilmor
