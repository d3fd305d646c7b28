// Speed of the smoothed spectrum on 10^7 values, with Fisher's test and the report, against what
// making the same series current costs (reading its file, statistics, autocorrelation, spectrum
// and ranking), in one run: the ratio is what the command adds to a load.
#include "analysis/smoothed_spectrum.h"
#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "files/series_file.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes a generated series of ten million values to a temporary file, then times one load of it
// followed by the smoothed spectrum and its report, and publishes the times and their ratios as
// counters. The estimate takes the wave ranking and the values that the load stage produced, so
// the two stages must run in this order. A second benchmark times the Fisher tail by itself and
// needs no file.
constexpr int value_count = 10'000'000;

using Clock = std::chrono::steady_clock;

// A steady clock never steps back, so a change of the system time during a run cannot spoil the
// difference.
double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Three waves over noise.
std::vector<double> make_values()
{
    // The seed is fixed so that each run measures the same series.
    std::mt19937_64 gen(2027);
    std::normal_distribution<double> noise(0, 2);
    std::vector<double> x(value_count);
    // The products start from the double 2 * M_PI, so t is never multiplied as an int and cannot
    // overflow.
    for (int t = 0; t < value_count; ++t)
        x[static_cast<std::size_t>(t)] = 20 + 3 * std::sin(2 * M_PI * t / 365.0) +
                                         std::cos(2 * M_PI * t / 7.0) +
                                         0.5 * std::sin(2 * M_PI * t / 29.5) + noise(gen);
    return x;
}

void smoothed_spectrum_against_load(benchmark::State& state)
{
    quilmor::BenchFolder folder({"BENCH.DAT"}, "/tmp/quilmor-bench-smoothed-XXXXXX");
    const std::string name = folder.file("BENCH.DAT");
    {
        // The inner block frees these 80 MB before the load is timed.
        const std::vector<double> x = make_values();
        if (!quilmor::write_series_file(name, x.data(), value_count)) {
            state.SkipWithError("cannot write the series file");
            return;
        }
    }
    for (auto _ : state) {
        const Clock::time_point load_start = Clock::now();
        quilmor::SeriesFileContents file = quilmor::load_series_file(name, nullptr);
        const int n = static_cast<int>(file.values.size());
        const quilmor::SeriesStatistics stats = quilmor::compute_statistics(file.values.data(), n);
        std::vector<double> r(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n / 2));
        std::vector<int> waves(static_cast<std::size_t>(n / 2));
        quilmor::compute_autocorrelation_spectrum(file.values.data(), stats, r.data(), s.data(),
                                                  waves.data(), n);
        const double load = seconds_since(load_start);

        std::vector<int> ranked;
        // The six waves come from the end of the ranking: for n = 10,000,000 the indices run from
        // 4,999,999 down to 4,999,994. This needs n / 2 to be at least 6.
        for (int k = 1; k <= 6; ++k)
            ranked.push_back(waves[static_cast<std::size_t>(n / 2 - k)]);
        const Clock::time_point start = Clock::now();
        const quilmor::SmoothedSpectrum estimate =
            quilmor::compute_smoothed_spectrum(file.values.data(), n, {{3, 3}, 0.1}, ranked);
        const double estimated = seconds_since(start);
        const quilmor::ResultDescription described = quilmor::describe_smoothed_spectrum(estimate);
        // Measured from the same start as the estimate, so this time includes it.
        const double whole = seconds_since(start);
        benchmark::DoNotOptimize(described.keys.data());

        state.counters["load_ms"] = load * 1e3;
        state.counters["estimate_ms"] = estimated * 1e3;
        state.counters["with_report_ms"] = whole * 1e3;
        state.counters["estimate_over_load"] = estimated / load;
        state.counters["with_report_over_load"] = whole / load;
        state.counters["fisher_p"] = estimate.fisher.upper;
    }
}
BENCHMARK(smoothed_spectrum_against_load)->Iterations(1)->Unit(benchmark::kMillisecond);

// Fisher's p-value alone where the alternating sum would cancel (a flat periodogram of 5e6
// ordinates), which the tilted inversion takes.
void fisher_tail_near_one(benchmark::State& state)
{
    const std::int64_t m = 5'000'000;
    // For m = 5,000,000 this is ln(166,667) / m, about 2.4e-6. Some 30 ordinates are then expected
    // above g, which puts the upper tail very close to 1.
    const double g = std::log(static_cast<double>(m) / 30) / static_cast<double>(m);
    for (auto _ : state) {
        const quilmor::FisherTails tails = quilmor::fisher_g_tails(m, g);
        benchmark::DoNotOptimize(tails);
    }
}
BENCHMARK(fisher_tail_near_one)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
