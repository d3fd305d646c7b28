// Speed of the univariate analysis on a million values: statistics, autocorrelation and spectrum
// through the Fourier path, the wave ranking, a whole load; and, on the same data in the same
// run, the same chain in numpy (when /usr/bin/python3 has it), as a ratio.
#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "analysis/wave_files.h"
#include "files/series_file.h"
#include "series/current_series.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int value_count = 1'000'000;

// A trend, two waves and noise, so the spectrum has a few strong lines over a noisy floor.
const std::vector<double>& values()
{
    static const std::vector<double> v = [] {
        std::mt19937_64 gen(2024);
        std::normal_distribution<double> noise(0, 3);
        std::vector<double> x(value_count);
        for (int t = 0; t < value_count; ++t)
            x[t] = 50 + 1e-5 * t + 4 * std::sin(2 * M_PI * t / 365.0) +
                   2 * std::cos(2 * M_PI * t / 7.0) + noise(gen);
        return x;
    }();
    return v;
}

// Counts the steps as the application's indicator would, so their cost is measured too.
class CountingProgress : public quilmor::ProgressSink {
  public:
    long long calls = 0;
    void start(int) override { ++calls; }
    void advance(int) override { ++calls; }
};

struct Arrays {
    std::vector<double> r, s;
    std::vector<int> waves;
    explicit Arrays(int n) : r(n), s(n / 2), waves(n / 2) {}
};

quilmor::BenchFolder& folder()
{
    static quilmor::BenchFolder f({"BENCH.DAT", "values.bin", "cose1.dat", "seno1.dat"},
                                  "/tmp/quilmor-bench-analysis-XXXXXX");
    return f;
}

void statistics_million(benchmark::State& state)
{
    for (auto _ : state) {
        quilmor::SeriesStatistics s = quilmor::compute_statistics(values().data(), value_count);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(statistics_million)->Unit(benchmark::kMillisecond);

// Includes the ranking of the 500,000 waves, which compute_autocorrelation_spectrum does last.
void autocorrelation_spectrum_million(benchmark::State& state)
{
    const quilmor::SeriesStatistics stats =
        quilmor::compute_statistics(values().data(), value_count);
    Arrays a(value_count);
    CountingProgress progress;
    for (auto _ : state) {
        quilmor::compute_autocorrelation_spectrum(values().data(), stats, a.r.data(), a.s.data(),
                                                  a.waves.data(), value_count, &progress);
        benchmark::DoNotOptimize(a.waves.data());
    }
    state.SetItemsProcessed(state.iterations() * value_count);
}
BENCHMARK(autocorrelation_spectrum_million)->Unit(benchmark::kMillisecond);

// The same after first differences: n = 999,999, whose doubled length 2 n has the prime factor
// 37, the case where the autocorrelation is transformed at a length with small factors only.
void autocorrelation_spectrum_after_differences(benchmark::State& state)
{
    const int n = value_count - 1;
    std::vector<double> d(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t)
        d[t] = values()[t + 1] - values()[t];
    const quilmor::SeriesStatistics stats = quilmor::compute_statistics(d.data(), n);
    Arrays a(n);
    CountingProgress progress;
    for (auto _ : state) {
        quilmor::compute_autocorrelation_spectrum(d.data(), stats, a.r.data(), a.s.data(),
                                                  a.waves.data(), n, &progress);
        benchmark::DoNotOptimize(a.waves.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(autocorrelation_spectrum_after_differences)->Unit(benchmark::kMillisecond);

// Lengths just below a million whose spectrum takes the chirp-z transform, against the smooth
// million itself: 999,998 = 2 x 31 x 127^2 on pairs of values, 999,993 = 3 x 333,331 and
// 999,995 = 5 x 199,999 split into sub-series, 999,983 (a prime) and 999,989 = 19 x 52,631
// whole. The values are the million's first ones.
void at_lengths(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n :
         {std::int64_t{value_count}, std::int64_t{999'998}, std::int64_t{999'993},
          std::int64_t{999'995}, std::int64_t{999'983}, std::int64_t{999'989}})
        b->Arg(n);
}

void autocorrelation_spectrum_at_length(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    const quilmor::SeriesStatistics stats = quilmor::compute_statistics(values().data(), n);
    Arrays a(n);
    for (auto _ : state) {
        quilmor::compute_autocorrelation_spectrum(values().data(), stats, a.r.data(), a.s.data(),
                                                  a.waves.data(), n);
        benchmark::DoNotOptimize(a.waves.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(autocorrelation_spectrum_at_length)->Apply(at_lengths)->Unit(benchmark::kMillisecond);

// The same lengths analysed as the current series is, its transforms in the autocorrelation's
// storage where they fit (compute_autocorrelation_spectrum above has no room, so they take
// buffers of their own): the statistics too, and the room given back after each analysis.
void current_series_analysis_at_length(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    quilmor::CurrentSeries series;
    if (!series.replace(std::vector<double>(values().begin(), values().begin() + n))) {
        state.SkipWithError("no memory for the series");
        return;
    }
    for (auto _ : state) {
        series.analyse();
        benchmark::DoNotOptimize(series.wave_indices().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(current_series_analysis_at_length)->Apply(at_lengths)->Unit(benchmark::kMillisecond);

void rank_waves_million(benchmark::State& state)
{
    const quilmor::SeriesStatistics stats =
        quilmor::compute_statistics(values().data(), value_count);
    Arrays a(value_count);
    quilmor::compute_autocorrelation_spectrum(values().data(), stats, a.r.data(), a.s.data(),
                                              a.waves.data(), value_count);
    for (auto _ : state) {
        quilmor::rank_waves(a.s.data(), a.waves.data(), value_count / 2);
        benchmark::DoNotOptimize(a.waves.data());
    }
    state.SetItemsProcessed(state.iterations() * value_count / 2);
}
BENCHMARK(rank_waves_million)->Unit(benchmark::kMillisecond);

// The longest series that is still summed directly: what a load of it costs.
void direct_sums_at_the_limit(benchmark::State& state)
{
    const int n = quilmor::direct_sums_limit;
    const quilmor::SeriesStatistics stats = quilmor::compute_statistics(values().data(), n);
    Arrays a(n);
    for (auto _ : state) {
        quilmor::compute_autocorrelation_spectrum(values().data(), stats, a.r.data(), a.s.data(),
                                                  a.waves.data(), n);
        benchmark::DoNotOptimize(a.waves.data());
    }
}
BENCHMARK(direct_sums_at_the_limit)->Unit(benchmark::kMillisecond);

// What making a series file current computes: count, read, statistics, autocorrelation,
// spectrum and ranking; of a million values and of ten million (the million repeated ten times
// with a step, so that no two periods are equal).
void load_and_analyse(benchmark::State& state, int n)
{
    const std::string name = folder().path + "/BENCH.DAT";
    std::vector<double> written(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t)
        written[t] = values()[t % value_count] + t / value_count;
    if (!quilmor::write_series_file(name, written.data(), n)) {
        state.SkipWithError("cannot write the series file");
        return;
    }
    for (auto _ : state) {
        const int count = quilmor::count_series_file(name, nullptr);
        std::vector<double> x(count);
        quilmor::read_series_file(name, x.data(), count);
        const quilmor::SeriesStatistics stats = quilmor::compute_statistics(x.data(), count);
        Arrays a(count);
        quilmor::compute_autocorrelation_spectrum(x.data(), stats, a.r.data(), a.s.data(),
                                                  a.waves.data(), count);
        benchmark::DoNotOptimize(a.waves.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void load_and_analyse_million(benchmark::State& state)
{
    load_and_analyse(state, value_count);
}
BENCHMARK(load_and_analyse_million)->Unit(benchmark::kMillisecond);

void load_and_analyse_ten_million(benchmark::State& state)
{
    load_and_analyse(state, 10 * value_count);
}
BENCHMARK(load_and_analyse_ten_million)->Unit(benchmark::kMillisecond);

void export_one_wave_pair_million(benchmark::State& state)
{
    const quilmor::SeriesStatistics stats =
        quilmor::compute_statistics(values().data(), value_count);
    Arrays a(value_count);
    const quilmor::SpectrumLayout layout = quilmor::compute_autocorrelation_spectrum(
        values().data(), stats, a.r.data(), a.s.data(), a.waves.data(), value_count);
    for (auto _ : state) {
        const quilmor::WaveFilesResult r =
            quilmor::export_wave_files(folder().path, 1, a.waves.data(), layout, value_count);
        if (r.pairs_written != 1)
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * 2 * value_count);
}
BENCHMARK(export_one_wave_pair_million)->Unit(benchmark::kMillisecond);

double best_analysis_seconds(int repeats, Arrays& a)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const quilmor::SeriesStatistics stats =
            quilmor::compute_statistics(values().data(), value_count);
        quilmor::compute_autocorrelation_spectrum(values().data(), stats, a.r.data(), a.s.data(),
                                                  a.waves.data(), value_count);
        benchmark::DoNotOptimize(a.waves.data());
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The same chain in numpy on the same values: mean and sample variance, the padded real FFT of
// the deviations, the inverse FFT of the periodogram for the autocorrelation, the spectrum from
// the even bins, and a stable argsort for the ranking. Best of five on each side; the ratio is
// numpy's time over ours. The results are checked against each other as well.
void compare_with_numpy(benchmark::State& state)
{
    const std::string data = folder().path + "/values.bin";
    {
        std::ofstream out(data, std::ios::binary);
        out.write(reinterpret_cast<const char*>(values().data()),
                  static_cast<std::streamsize>(values().size() * sizeof(double)));
    }
    const std::string script = "import sys, time\n"
                               "import numpy as np\n"
                               "x = np.fromfile(sys.argv[1], dtype=np.float64)\n"
                               "n = x.size\n"
                               "def analyse():\n"
                               "    m = x.mean(); d = x - m; q = np.dot(d, d); v = q / (n - 1)\n"
                               "    f = np.fft.rfft(d, 2 * n); pw = f.real**2 + f.imag**2\n"
                               "    r = np.fft.irfft(pw, 2 * n)[:n] / q\n"
                               "    s = (pw[2:n + 1:2] - q) / (2 * q) + 0.5\n"
                               "    w = np.argsort(s, kind=\"stable\") + 1\n"
                               "    return v, r, s, w\n"
                               "best = 1e300\n"
                               "for _ in range(5):\n"
                               "    t = time.perf_counter(); v, r, s, w = analyse()\n"
                               "    best = min(best, time.perf_counter() - t)\n"
                               "print(best, v, r[1], s.max(), w[-1])\n";
    const std::string command = "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "
                                "-c '" +
                                script + "' " + data + " 2>/dev/null";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        double numpy_seconds = 0, variance = 0, r1 = 0, s_max = 0;
        int strongest = 0;
        const bool ok = pipe && std::fscanf(pipe, "%lf %lf %lf %lf %d", &numpy_seconds, &variance,
                                            &r1, &s_max, &strongest) == 5;
        if (pipe)
            ::pclose(pipe);
        if (!ok) {
            state.SkipWithError("/usr/bin/python3 with numpy is not available");
            return;
        }
        Arrays a(value_count);
        const double ours = best_analysis_seconds(5, a);
        const quilmor::SeriesStatistics stats =
            quilmor::compute_statistics(values().data(), value_count);
        const double our_max = *std::max_element(a.s.begin(), a.s.end());
        if (std::fabs(stats.variance - variance) > 1e-10 * variance ||
            std::fabs(a.r[1] - r1) > 1e-12 || std::fabs(our_max - s_max) > 1e-12 * s_max ||
            a.waves.back() != strongest)
            state.SkipWithError("the results differ from numpy's");
        state.counters["quilmor_ms"] = ours * 1e3;
        state.counters["numpy_ms"] = numpy_seconds * 1e3;
        state.counters["numpy_over_quilmor"] = numpy_seconds / ours;
    }
}
BENCHMARK(compare_with_numpy)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// The storage of a new current series of 10^7 and 10^8 values: its three derived arrays (n, n / 2
// and n / 2 entries) obtained and zeroed as std::vector does it, on this thread ("serial"), and
// CurrentSeries::replace, which zeroes them in pieces on threads; `of_serial` is the second over
// the first, from the same run.
std::map<long, double>& serial_seconds()
{
    static std::map<long, double> seconds;
    return seconds;
}

void derived_arrays(benchmark::State& state, bool series)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> values(n, 1.0);
    std::unique_ptr<Arrays> arrays;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto current = std::make_unique<quilmor::CurrentSeries>();
        std::vector<double> taken = values;
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        if (series) {
            if (!current->replace(std::move(taken)))
                state.SkipWithError("no room for the series");
            benchmark::DoNotOptimize(current->autocorrelation().data());
        } else {
            arrays = std::make_unique<Arrays>(static_cast<int>(n));
            benchmark::DoNotOptimize(arrays->r.data());
            benchmark::DoNotOptimize(arrays->waves.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        current.reset();
        arrays.reset();
        taken = {};
        state.ResumeTiming();
    }
    seconds /= static_cast<double>(state.iterations());
    if (!series)
        serial_seconds()[state.range(0)] = seconds;
    else if (serial_seconds().count(state.range(0)) != 0)
        state.counters["of_serial"] = seconds / serial_seconds()[state.range(0)];
}

void derived_arrays_serial(benchmark::State& state)
{
    derived_arrays(state, false);
}
BENCHMARK(derived_arrays_serial)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

void derived_arrays_of_replace(benchmark::State& state)
{
    derived_arrays(state, true);
}
BENCHMARK(derived_arrays_of_replace)
    ->Arg(10'000'000)
    ->Arg(100'000'000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
