// Speed of the FDH analysis: the analysis alone, the whole run from series files to the five
// result files, and the candidate-by-candidate method on the same data for the ratio.
#include "regression/fdh.h"

#include "files/series_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

using Columns = std::vector<std::vector<double>>;

constexpr int inputs = 3;
constexpr int outputs = 2;

// `firm_like`: every DMU has a size that scales all its inputs and outputs, with noise, as in
// production data; otherwise the values are independent and uniform.
Columns make_dmus(int n, bool firm_like)
{
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::lognormal_distribution<double> size(0.0, 1.0);
    Columns cols(inputs + outputs, std::vector<double>(n));
    for (int o = 0; o < n; ++o) {
        const double s = firm_like ? size(gen) : 1.0;
        for (auto& col : cols)
            col[o] = firm_like ? s * (0.5 + unit(gen)) : unit(gen) * 100.0;
    }
    return cols;
}

// The method as defined: every DMU against every other, with the full score table.
void analyse_directly(const Columns& cols, int m, std::vector<double>& in_measure,
                      std::vector<int>& weak_count)
{
    const int n = static_cast<int>(cols[0].size());
    const int width = static_cast<int>(cols.size());
    std::vector<double> in_scores(n);
    for (int o = 0; o < n; ++o) {
        int weak = 0;
        std::fill(in_scores.begin(), in_scores.end(), 1.0);
        for (int d = 0; d < n; ++d) {
            if (d == o)
                continue;
            bool pass = true;
            for (int c = 0; c < m && pass; ++c)
                pass = !(cols[c][o] < cols[c][d]);
            for (int c = m; c < width && pass; ++c)
                pass = !(cols[c][o] > cols[c][d]);
            if (!pass)
                continue;
            ++weak;
            double in = cols[0][d] / cols[0][o];
            for (int c = 1; c < m; ++c)
                if (cols[c][d] / cols[c][o] > in)
                    in = cols[c][d] / cols[c][o];
            in_scores[d] = in;
        }
        double best = 1.0;
        for (double s : in_scores)
            if (s < best)
                best = s;
        in_measure[o] = best;
        weak_count[o] = weak;
    }
}

void bm_analyse(benchmark::State& state, bool firm_like)
{
    const Columns cols = make_dmus(static_cast<int>(state.range(0)), firm_like);
    long dominated = 0;
    for (auto _ : state) {
        const FdhResult r = analyse_fdh(cols, inputs);
        benchmark::DoNotOptimize(r.input_measures.data());
        dominated = 0;
        for (int w : r.weak_counts)
            dominated += w;
    }
    state.counters["dominance_pairs"] = static_cast<double>(dominated);
}

void bm_direct(benchmark::State& state, bool firm_like)
{
    const Columns cols = make_dmus(static_cast<int>(state.range(0)), firm_like);
    std::vector<double> in_measure(cols[0].size());
    std::vector<int> weak(cols[0].size());
    for (auto _ : state) {
        analyse_directly(cols, inputs, in_measure, weak);
        benchmark::DoNotOptimize(in_measure.data());
    }
}

// From the five series files of the entries to the four result files and the report.
void bm_run_files(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Columns cols = make_dmus(n, true);
    char tmpl[] = "/tmp/bench_fdh-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string folder = tmpl;
    std::vector<std::string> names;
    for (size_t c = 0; c < cols.size(); ++c) {
        names.push_back("var" + std::to_string(c) + ".dat");
        write_series_file(folder + "/" + names.back(), cols[c].data(), n);
    }
    for (auto _ : state) {
        const FdhRun run = run_fdh_files(folder, names, inputs, nullptr);
        if (!run.written)
            state.SkipWithError("the result files could not be written");
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK_CAPTURE(bm_analyse, uniform, false)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_analyse, firm_like, true)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_direct, uniform, false)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_direct, firm_like, true)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_run_files)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
