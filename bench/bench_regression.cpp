// Speed of the regression over 10^6 observations and 10 regressor series with an intercept:
// the fit alone, the fit with its report and result files, and the fit against numpy's
// least squares on the same data (when /usr/bin/python3 has numpy), as a ratio.
#include "regression/regression.h"
#include "regression/regression_report.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The benchmarks fit one shared data set, which data() builds on first use, ahead of their timed
// loops, and which stays constant afterwards. Two of them time compute_regression, alone or
// followed by write_regression_files. The third writes the same observations as a binary matrix,
// has a Python process solve it, checks two coefficients against a fit made here and puts both
// best times in counters.
constexpr int observations = 1'000'000;
constexpr int series_count = 10;

struct Data {
    quilmor::RegressionSeries y;
    std::vector<quilmor::RegressionSeries> x;
};

// The model is y = 2 + the sum of 0.25 * (j + 1) * xj + noise, so the true coefficients run from
// 0.25 for x0 to 2.5 for x9. The values depend on the seed and on the order of the draws: moving
// the noise ahead of the series would change them all.
const Data& data()
{
    static const Data d = [] {
        Data d;
        std::mt19937_64 gen(12345);
        std::normal_distribution<double> normal(0.0, 1.0);
        d.y = {"y.dat", std::vector<double>(observations, 2.0)};
        for (int j = 0; j < series_count; ++j) {
            d.x.push_back({"x" + std::to_string(j) + ".dat", std::vector<double>(observations)});
            for (int i = 0; i < observations; ++i) {
                // Series j has mean j and standard deviation 10, against 1 for the noise, so the
                // fit lands close to the true coefficients.
                const double v = 10.0 * normal(gen) + j;
                d.x.back().values[static_cast<size_t>(i)] = v;
                d.y.values[static_cast<size_t>(i)] += (j + 1) * 0.25 * v;
            }
        }
        for (double& v : d.y.values)
            v += normal(gen);
        return d;
    }();
    return d;
}

const quilmor::RegressionOptions options{true, false, false};

quilmor::BenchFolder& folder()
{
    static quilmor::BenchFolder f({"Quilmor.txt", "QLstima.dat", "QLresid.dat", "design.bin"});
    return f;
}

void regression_fit(benchmark::State& state)
{
    const Data& d = data();
    for (auto _ : state) {
        quilmor::RegressionResult r = quilmor::compute_regression(d.y, d.x, options);
        if (r.outcome != quilmor::RegressionOutcome::fitted)
            state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(r.coefficients.data());
    }
    state.SetItemsProcessed(state.iterations() * observations);
}
BENCHMARK(regression_fit)->Unit(benchmark::kMillisecond);

// What the command does once the series are read: fit, report, estimate and residual files.
void regression_with_files(benchmark::State& state)
{
    const Data& d = data();
    for (auto _ : state) {
        quilmor::RegressionResult r = quilmor::compute_regression(d.y, d.x, options);
        if (!quilmor::write_regression_files(r, folder().path).ok)
            state.SkipWithError("writing failed");
    }
    state.SetItemsProcessed(state.iterations() * observations);
}
BENCHMARK(regression_with_files)->Unit(benchmark::kMillisecond);

// Expects data() to have been built already, as its caller ensures; otherwise the first run's time
// would include generating the series. The minimum is kept because interruptions by other
// processes can only lengthen a run.
double best_fit_seconds(int repeats)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        quilmor::RegressionResult r = quilmor::compute_regression(data().y, data().x, options);
        benchmark::DoNotOptimize(r.coefficients.data());
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// numpy.linalg.lstsq on the same design matrix (intercept column, then the series), best of
// five, against the best of five fits here. The ratio is numpy's time over ours.
void compare_with_numpy_lstsq(benchmark::State& state)
{
    const Data& d = data();
    const std::string design = folder().path + "/design.bin";
    {
        // Each row holds y, the intercept's 1.0 and the ten series: 12 doubles or 96 bytes, so 96
        // MB in all. The enclosing block ends before Python starts, which flushes and closes the
        // file and frees this copy.
        std::vector<double> rows;
        rows.reserve(static_cast<size_t>(observations) * (series_count + 2));
        for (int i = 0; i < observations; ++i) {
            rows.push_back(d.y.values[static_cast<size_t>(i)]);
            rows.push_back(1.0);
            for (const auto& s : d.x)
                rows.push_back(s.values[static_cast<size_t>(i)]);
        }
        std::ofstream out(design, std::ios::binary);
        out.write(reinterpret_cast<const char*>(rows.data()),
                  static_cast<std::streamsize>(rows.size() * sizeof(double)));
    }
    // The column count given to reshape, 12, must match the rows written above. The shell receives
    // the script between single quotes, so it must not contain one.
    const std::string script =
        "import sys, time\n"
        "import numpy as np\n"
        "m = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, " +
        std::to_string(series_count + 2) +
        ")\n"
        "y, x = m[:, 0].copy(), m[:, 1:].copy()\n"
        "best = 1e300\n"
        "for _ in range(5):\n"
        "    t = time.perf_counter(); b = np.linalg.lstsq(x, y, rcond=None)[0]\n"
        "    best = min(best, time.perf_counter() - t)\n"
        "print(best, b[0], b[1])\n";
    const std::string command = "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "
                                "-c '" +
                                script + "' " + design + " 2>/dev/null";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        double numpy_seconds = 0, b0 = 0, b1 = 0;
        // If numpy is missing nothing is printed, fewer than three numbers are read and the
        // benchmark is skipped. A null pipe never reaches fscanf.
        const bool ok = pipe && std::fscanf(pipe, "%lf %lf %lf", &numpy_seconds, &b0, &b1) == 3;
        if (pipe)
            ::pclose(pipe);
        if (!ok) {
            state.SkipWithError("/usr/bin/python3 with numpy is not available");
            return;
        }
        const quilmor::RegressionResult r = quilmor::compute_regression(d.y, d.x, options);
        // Coefficient 0 is the intercept and 1 belongs to x0, following the matrix columns. With
        // values near 2 and 0.25 the allowed differences are about 2e-9 and 2.5e-10.
        if (std::fabs(r.coefficients[0] - b0) > 1e-9 * std::fabs(b0) ||
            std::fabs(r.coefficients[1] - b1) > 1e-9 * std::fabs(b1))
            state.SkipWithError("the coefficients differ from numpy's");
        const double ours = best_fit_seconds(5);
        state.counters["quilmor_ms"] = ours * 1e3;
        state.counters["numpy_lstsq_ms"] = numpy_seconds * 1e3;
        state.counters["numpy_over_quilmor"] = numpy_seconds / ours;
    }
}
// The benchmark's own time spans Python's start-up and the fits of both sides, so the figures to
// compare are in the counters.
BENCHMARK(compare_with_numpy_lstsq)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
