// Speed of series files of a million values: writing, counting, reading.
#include "files/series_file.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times a series of a million values being written, counted, read and loaded, all through one
// BENCH.DAT in a shared temporary folder. The writing benchmark rewrites the file in its loop; the
// others get its name from written_file(), which writes it on first use, so a filtered run still
// finds it. Both writers store the same make_values() series, so the order of the benchmarks does
// not change what is read. Rates are in values: iterations times value_count.
constexpr int value_count = 1'000'000;

std::vector<double> make_values()
{
    std::vector<double> values(value_count);
    // A sine of amplitude 1000 on a ramp from -5000 to just under 5000, so signs and digit counts
    // vary: i = 0 gives -5000. Nothing is random, so repeated calls agree.
    for (int i = 0; i < value_count; ++i)
        values[static_cast<size_t>(i)] = 1000.0 * std::sin(i * 0.001) + i * 0.01 - 5000.0;
    return values;
}

quilmor::BenchFolder& folder()
{
    static quilmor::BenchFolder f({"BENCH.DAT"});
    return f;
}

const std::string& written_file()
{
    // The lambda runs on the first call only. Callers take the name before their loop, which keeps
    // this write out of the measured time.
    static const std::string name = [] {
        const std::vector<double> values = make_values();
        quilmor::write_series_file(folder().file("BENCH.DAT"), values.data(), value_count);
        return folder().file("BENCH.DAT");
    }();
    return name;
}

void write_million(benchmark::State& state)
{
    const std::vector<double> values = make_values();
    for (auto _ : state) {
        if (!quilmor::write_series_file(folder().file("BENCH.DAT"), values.data(), value_count))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(write_million)->Unit(benchmark::kMillisecond);

void count_million(benchmark::State& state)
{
    const std::string& name = written_file();
    for (auto _ : state) {
        const int n = quilmor::count_series_file(name, nullptr);
        if (n != value_count)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(count_million)->Unit(benchmark::kMillisecond);

void read_million(benchmark::State& state)
{
    const std::string& name = written_file();
    // One buffer serves the whole run, so reading alone is timed; load_million allocates inside
    // its loop.
    std::vector<double> values(value_count);
    for (auto _ : state) {
        quilmor::read_series_file(name, values.data(), value_count);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(read_million)->Unit(benchmark::kMillisecond);

// Counting then reading, as the readers other than the load do: the file is read twice.
void load_million(benchmark::State& state)
{
    const std::string& name = written_file();
    for (auto _ : state) {
        const int n = quilmor::count_series_file(name, nullptr);
        // The size is known only after counting, so the allocation belongs to the measured work.
        std::vector<double> values(static_cast<size_t>(n));
        quilmor::read_series_file(name, values.data(), n);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(load_million)->Unit(benchmark::kMillisecond);

// What a load does: the file read once, its lines checked and converted in one pass (on
// several threads for a file this large).
void load_series_file_million(benchmark::State& state)
{
    const std::string& name = written_file();
    for (auto _ : state) {
        const quilmor::SeriesFileContents contents = quilmor::load_series_file(name, nullptr);
        if (contents.values.size() != static_cast<size_t>(value_count))
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(contents.values.data());
    }
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(load_series_file_million)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
