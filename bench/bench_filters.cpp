// Speed of the filters on 10^6 and 10^7 values (the HP trend, the STL and classical
// decompositions, the centred moving average), each as a ratio to the load of the same series
// from its file (vs_load < 1: faster than loading the series). Each runs for a second at least,
// so that the 10^7 cases are timed over several runs.
#include "files/series_file.h"
#include "transform/decomposition.h"
#include "transform/hp_filter.h"
#include "transform/moving_average.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

// A monthly series of n values: a random walk, a yearly pattern and noise.
std::vector<double> monthly_series(std::size_t n)
{
    // The fixed seed gives the same series at each run of one build, so figures can be compared
    // between runs.
    std::mt19937_64 random(20270103);
    std::normal_distribution<double> step(0.01, 0.2), noise(0, 0.5);
    std::vector<double> y(n);
    double level = 1000;
    for (std::size_t t = 0; t < n; ++t) {
        level += step(random);
        // The remainder is taken before the conversion, so the sine's argument stays below 2 pi
        // however long the series is; t = 3 and t = 15 both give sin(pi / 2), adding 5.
        y[t] = level + 5 * std::sin(2 * M_PI * static_cast<double>(t % 12) / 12) + noise(random);
    }
    return y;
}

struct Sample {
    std::vector<double> values;
    // The divisor of vs_load, set last in sample(), once the file is written.
    double load_seconds = 0;
};

BenchFolder folder({"S6.DAT", "S7.DAT"});

// The series of 10^exponent values, written once to its file, with the median time of loading
// it again.
const Sample& sample(int exponent)
{
    // Kept for the whole process, since the library may call a benchmark several times while it
    // settles the iteration count. A std::map leaves its elements in place on insertion, so a
    // reference returned for 6 stays valid when 7 is added.
    static std::map<int, Sample> samples;
    Sample& s = samples[exponent];
    // Values present mean that the file is written and the load timed.
    if (!s.values.empty())
        return s;
    // An exponent other than 6 is taken as 7, here and in load().
    const std::size_t n = exponent == 6 ? 1'000'000 : 10'000'000;
    const std::string name = folder.file(exponent == 6 ? "S6.DAT" : "S7.DAT");
    s.values = monthly_series(n);
    write_series_file(name, s.values.data(), static_cast<int>(n));
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const SeriesFileContents contents = load_series_file(name, nullptr);
        benchmark::DoNotOptimize(contents.values.data());
        // The clock is read while contents still exists, so freeing it is not counted.
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With seven sorted times this is times[3], which one slow load cannot shift far.
    s.load_seconds = times[times.size() / 2];
    return s;
}

template <class F> void run_timed(benchmark::State& state, F filter)
{
    // Fetched before the clock starts, so that making, writing and loading the sample stay out of
    // the filter's time.
    const Sample& s = sample(static_cast<int>(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        filter(s.values);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.values.size()));
    state.counters["load_ms"] = s.load_seconds * 1e3;
    // Seconds per iteration over the load's median: 10 iterations in 2 s against a load of 0.1 s
    // give 0.2 / 0.1 = 2.
    state.counters["vs_load"] =
        elapsed.count() / static_cast<double>(state.iterations()) / s.load_seconds;
}

void load(benchmark::State& state)
{
    // The values passed in are ignored and the file is read again. Freeing the contents falls
    // inside the timing here, unlike in sample().
    run_timed(state, [&](const std::vector<double>&) {
        const SeriesFileContents c =
            load_series_file(folder.file(state.range(0) == 6 ? "S6.DAT" : "S7.DAT"), nullptr);
        benchmark::DoNotOptimize(c.values.data());
    });
}

void hp_trend_1600(benchmark::State& state)
{
    // Declared outside the lambda, so the iterations after the first reuse its storage and
    // resize() allocates nothing.
    std::vector<double> trend;
    run_timed(state, [&](const std::vector<double>& y) {
        trend.resize(y.size());
        hp_trend(y.data(), y.size(), 1600, trend.data());
        benchmark::DoNotOptimize(trend.data());
    });
}

void stl_periodic_12(benchmark::State& state)
{
    run_timed(state, [](const std::vector<double>& y) {
        const Decomposition d = decompose_series(y, 12, DecompositionMethod::stl, std::nullopt);
        benchmark::DoNotOptimize(d.trend.data());
    });
}

void stl_window_13(benchmark::State& state)
{
    run_timed(state, [](const std::vector<double>& y) {
        const Decomposition d = decompose_series(y, 12, DecompositionMethod::stl, std::size_t(13));
        benchmark::DoNotOptimize(d.trend.data());
    });
}

void classical_12(benchmark::State& state)
{
    run_timed(state, [](const std::vector<double>& y) {
        const Decomposition d = decompose_series(y, 12, DecompositionMethod::classical, {});
        benchmark::DoNotOptimize(d.trend.data());
    });
}

void moving_average_365(benchmark::State& state)
{
    std::vector<double> out;
    run_timed(state, [&](const std::vector<double>& y) {
        // The window length here must match the one passed below, as it sets how much room the
        // output has.
        out.resize(centred_average_count(y.size(), 365));
        centred_moving_average(y.data(), y.size(), 365, out.data());
        benchmark::DoNotOptimize(out.data());
    });
}

} // namespace

// The arguments are exponents, not lengths: 6 and 7 select the samples of 10^6 and 10^7 values.
BENCHMARK(load)->Arg(6)->Arg(7)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(hp_trend_1600)->Arg(6)->Arg(7)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stl_periodic_12)->Arg(6)->Arg(7)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(stl_window_13)->Arg(6)->Arg(7)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(classical_12)->Arg(6)->Arg(7)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(moving_average_365)->Arg(6)->Arg(7)->MinTime(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
