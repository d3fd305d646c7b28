// Speed of the transformations on 10^6 values (differences, cumulation, sort, logarithm), with
// numpy's diff, cumsum, stable sort and log on the same data as a ratio when /usr/bin/python3
// has numpy (vs_numpy > 1: slower than numpy).
#include "transform/differences.h"
#include "transform/element_functions.h"
#include "transform/series_sort.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

constexpr std::size_t series_size = bench_series_size;

// The same values with one in a hundred replaced by a value that is not a number.
const std::vector<double>& bench_values_with_nan()
{
    static const std::vector<double> values = [] {
        std::vector<double> v = bench_values();
        for (std::size_t i = 37; i < v.size(); i += 100)
            v[i] = std::numeric_limits<double>::quiet_NaN();
        return v;
    }();
    return values;
}

// Seconds per call of numpy on the same data, by operation name; empty without numpy.
std::map<std::string, double> numpy_seconds;

void measure_numpy()
{
    char path[] = "/tmp/bench_transform_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        const auto& v = bench_values();
        out.write(reinterpret_cast<const char*>(v.data()),
                  static_cast<std::streamsize>(v.size() * sizeof(double)));
    }
    const std::string script =
        "import sys, time\n"
        "import numpy as np\n"
        "v = np.fromfile(sys.argv[1], dtype=np.float64)\n"
        "def median(f):\n"
        "    t = []\n"
        "    for _ in range(15):\n"
        "        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)\n"
        "    return sorted(t)[len(t) // 2]\n"
        "print('differences', median(lambda: np.diff(v)))\n"
        "print('cumulation', median(lambda: np.cumsum(v)))\n"
        "print('sort', median(lambda: np.sort(v, kind='stable')))\n"
        "print('logarithm', median(lambda: np.log(v)))\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + path + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char name[64];
        double seconds = 0;
        while (std::fscanf(pipe, "%63s %lf", name, &seconds) == 2)
            numpy_seconds[name] = seconds;
        pclose(pipe);
    }
    std::remove(path);
}

// Runs `transform` in the benchmark loop and, when numpy was measured, reports the ratio of
// the mean time per call to numpy's median time for `numpy_name`.
template <class F>
void run_timed(benchmark::State& state, const std::string& numpy_name, F transform)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TransformResult result = transform();
        benchmark::DoNotOptimize(result.values.data());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(series_size));
    const auto numpy = numpy_seconds.find(numpy_name);
    if (numpy != numpy_seconds.end() && numpy->second > 0)
        state.counters["vs_numpy"] =
            elapsed.count() / static_cast<double>(state.iterations()) / numpy->second;
}

void first_differences_1e6(benchmark::State& state)
{
    run_timed(state, "differences", [] { return take_first_differences(bench_values(), 0); });
}

void cumulation_1e6(benchmark::State& state)
{
    run_timed(state, "cumulation", [] { return take_cumulation(bench_values()); });
}

void sort_1e6(benchmark::State& state)
{
    run_timed(state, "sort", [] { return sort_series(bench_values()); });
}

void sort_1e6_with_nan(benchmark::State& state)
{
    run_timed(state, "", [] { return sort_series(bench_values_with_nan()); });
}

void logarithm_1e6(benchmark::State& state)
{
    run_timed(state, "logarithm",
              [] { return apply_element_function(bench_values(), ElementFunction::logarithm); });
}

} // namespace

BENCHMARK(first_differences_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(cumulation_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(sort_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(sort_1e6_with_nan)->Unit(benchmark::kMillisecond);
BENCHMARK(logarithm_1e6)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    measure_numpy();
    if (numpy_seconds.empty())
        std::fprintf(stderr, "numpy not available: no vs_numpy ratios\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
