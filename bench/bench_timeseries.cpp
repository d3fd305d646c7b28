// Speed of the correlogram table of 400 lags and the three unit-root tests on 10^7 values,
// against what making that series current costs (the file read, statistics, autocorrelation and
// spectrum), timed in the same run so that their ratio does not depend on the machine's load.
#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "files/series_file.h"
#include "timeseries/correlogram_table.h"
#include "timeseries/unit_root.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int value_count = 10'000'000;
constexpr int table_lags = 400;

// A random walk with noise around it, written as a series file once.
quilmor::BenchFolder& folder()
{
    static quilmor::BenchFolder f({"WALK.DAT"}, "/tmp/quilmor-bench-timeseries-XXXXXX");
    return f;
}

const std::string& series_file()
{
    static const std::string name = [] {
        std::mt19937_64 gen(2027);
        std::normal_distribution<double> z;
        std::vector<double> y(value_count);
        double level = 1000;
        for (double& v : y) {
            level += z(gen);
            v = level + 0.5 * z(gen);
        }
        const std::string path = folder().file("WALK.DAT");
        quilmor::write_series_file(path, y.data(), value_count);
        return path;
    }();
    return name;
}

struct Loaded {
    std::vector<double> values;
    std::vector<double> autocorrelation;
    std::vector<double> spectrum;
    std::vector<int> waves;
};

// What the load of a series file computes before the series is drawn.
Loaded load_series()
{
    Loaded l;
    l.values = quilmor::load_series_file(series_file(), nullptr).values;
    const int n = static_cast<int>(l.values.size());
    const quilmor::SeriesStatistics stats = quilmor::compute_statistics(l.values.data(), n);
    l.autocorrelation.resize(l.values.size());
    l.spectrum.resize(l.values.size() / 2);
    l.waves.resize(l.values.size() / 2);
    quilmor::compute_autocorrelation_spectrum(l.values.data(), stats, l.autocorrelation.data(),
                                              l.spectrum.data(), l.waves.data(), n);
    return l;
}

// The table of 400 lags and the tests with the automatic ADF order, as 8002 and 8003 run them.
void run_tests(const Loaded& l)
{
    const int n = static_cast<int>(l.values.size());
    const quilmor::CorrelogramTable table =
        quilmor::compute_correlogram_table(l.autocorrelation, n, table_lags);
    benchmark::DoNotOptimize(quilmor::describe_correlogram_table(table, "WALK.DAT"));
    const quilmor::UnitRootTests tests =
        quilmor::run_unit_root_tests(l.values.data(), l.values.size(), -1);
    benchmark::DoNotOptimize(quilmor::describe_unit_root_tests(tests, "WALK.DAT"));
}

double seconds_of(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void load_ten_million(benchmark::State& state)
{
    series_file();
    for (auto _ : state)
        benchmark::DoNotOptimize(load_series());
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(load_ten_million)->Unit(benchmark::kMillisecond);

void tests_ten_million(benchmark::State& state)
{
    const Loaded l = load_series();
    for (auto _ : state)
        run_tests(l);
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(tests_ten_million)->Unit(benchmark::kMillisecond);

// Both in each iteration: the counter "ratio" is the tests' time over the load's, at most 1 as
// the program means it.
void tests_against_load_ten_million(benchmark::State& state)
{
    series_file();
    double load = 0;
    double tests = 0;
    for (auto _ : state) {
        Loaded l;
        load += seconds_of([&] { l = load_series(); });
        tests += seconds_of([&] { run_tests(l); });
    }
    state.counters["load_s"] = load / static_cast<double>(state.iterations());
    state.counters["tests_s"] = tests / static_cast<double>(state.iterations());
    state.counters["ratio"] = tests / load;
}
BENCHMARK(tests_against_load_ten_million)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
