// Series the benchmarks share, so that the engine's and the commands' timings are over the same
// values.
#pragma once

#include <random>
#include <vector>

namespace quilmor {

inline constexpr int bench_series_size = 1'000'000;

// A million positive values with ties (a grid of 0.001), as a measured series would have.
inline const std::vector<double>& bench_values()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(20240601);
        std::uniform_int_distribution<int> pick(1, 500000);
        std::vector<double> v(bench_series_size);
        for (double& x : v)
            x = pick(random) * 0.001;
        return v;
    }();
    return values;
}

} // namespace quilmor
