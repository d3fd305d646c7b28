// Speed of the delimited-text import on a million rows (a date column and three numeric ones, as
// a spreadsheet writes them), and the same file read by pandas read_csv (when /usr/bin/python3
// has pandas) in the same run, as a ratio.
#include "files/csv_import.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Both benchmarks take their input from table_file, which writes the comma and the semicolon form
// once per process, before a timed loop is entered. One times import_delimited_file on either
// form. The other times the comma form in a Python process, then in the importer, and turns the
// two best times into counters. The folder holding the tables is a static object, so it lasts
// until the program exits.
constexpr long row_count = 1'000'000;

quilmor::BenchFolder& folder()
{
    static quilmor::BenchFolder f({"dati.csv", "dati_it.csv"});
    return f;
}

// Writes the file once: "Data,Prezzo,Quantita,Totale" then a million rows; the Italian form
// has semicolons and decimal commas.
void write_table(const std::string& path, bool italian)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return;
    std::fputs(italian ? "Data;Prezzo;Quantita;Totale\r\n" : "Data,Prezzo,Quantita,Totale\r\n",
               out);
    char line[128];
    for (long i = 0; i < row_count; ++i) {
        // The day stays within 1 to 28, so the date exists in whichever month it is paired with.
        // Row 0 is 2024-01-01,0.000000,0,-5000.000.
        int n = std::snprintf(line, sizeof line, "2024-%02ld-%02ld,%.6f,%ld,%.3f\r\n", i % 12 + 1,
                              i % 28 + 1, 1000.0 * std::sin(static_cast<double>(i) * 0.001), i % 97,
                              static_cast<double>(i) * 0.01 - 5000.0);
        // One pass decides each character from its original value, so row 0 becomes
        // 2024-01-01;0,000000;0;-5000,000. Replacing points first and commas afterwards would turn
        // the decimal commas into semicolons too.
        if (italian)
            for (int k = 0; k < n; ++k)
                line[k] = line[k] == ',' ? ';' : line[k] == '.' ? ',' : line[k];
        std::fwrite(line, 1, static_cast<std::size_t>(n), out);
    }
    std::fclose(out);
}

// Both statics are initialised on the first call, whichever form is asked for, so that call writes
// both tables and later ones just return a path.
const std::string& table_file(bool italian)
{
    static const std::string comma = [] {
        write_table(folder().file("dati.csv"), false);
        return folder().file("dati.csv");
    }();
    static const std::string semicolon = [] {
        write_table(folder().file("dati_it.csv"), true);
        return folder().file("dati_it.csv");
    }();
    return italian ? semicolon : comma;
}

void import_million_rows(benchmark::State& state)
{
    const std::string& file = table_file(state.range(0) != 0);
    for (auto _ : state) {
        const quilmor::CsvImport import = quilmor::import_delimited_file(file, {});
        // The date column is not counted among the imported columns, hence three and not four.
        if (import.status != quilmor::ImportStatus::imported || import.columns.size() != 3) {
            state.SkipWithError("the table did not import");
            return;
        }
        benchmark::DoNotOptimize(import.columns[0].values.data());
    }
    state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(import_million_rows)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"italian"})
    ->Unit(benchmark::kMillisecond);

double best_import_seconds(const std::string& file, int runs, double& total_sum)
{
    double best = 1e300;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        const quilmor::CsvImport import = quilmor::import_delimited_file(file, {});
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Reset on each run, so the caller gets the sum of the last run alone, or 0 when there are
        // not three columns. The clock has already been read, so the summing is not timed.
        total_sum = 0;
        if (import.columns.size() == 3)
            for (const double v : import.columns[2].values)
                total_sum += v;
    }
    return best;
}

// The same file through pandas read_csv, best of five on each side; the ratio is pandas' time
// over ours. The sums of the last column are checked against each other as well.
void compare_with_pandas(benchmark::State& state)
{
    const std::string& file = table_file(false);
    const std::string script = "import sys, time\n"
                               "import pandas as pd\n"
                               "best = 1e300\n"
                               "for _ in range(5):\n"
                               "    t = time.perf_counter(); d = pd.read_csv(sys.argv[1])\n"
                               "    best = min(best, time.perf_counter() - t)\n"
                               "print(best, d[\"Totale\"].sum())\n";
    // The script is passed between single quotes, so it must not contain one. Without pandas
    // nothing is printed and the fscanf below does not find its two numbers.
    const std::string command = "env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "
                                "-c '" +
                                script + "' " + file + " 2>/dev/null";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        double pandas_seconds = 0, pandas_sum = 0;
        const bool ok = pipe && std::fscanf(pipe, "%lf %lf", &pandas_seconds, &pandas_sum) == 2;
        if (pipe)
            ::pclose(pipe);
        if (!ok) {
            state.SkipWithError("/usr/bin/python3 with pandas is not available");
            return;
        }
        double our_sum = 0;
        const double ours = best_import_seconds(file, 5, our_sum);
        // The terms i * 0.01 - 5000 add up to about -5000 over the million rows, so the tolerance
        // is about 5e-6.
        if (std::fabs(our_sum - pandas_sum) > 1e-9 * std::fabs(pandas_sum))
            state.SkipWithError("the values differ from pandas'");
        state.counters["quilmor_ms"] = ours * 1e3;
        state.counters["pandas_ms"] = pandas_seconds * 1e3;
        state.counters["pandas_over_quilmor"] = pandas_seconds / ours;
    }
}
// One iteration is enough, since each side already repeats its run five times. The benchmark's own
// time covers both sides together; the counters separate them.
BENCHMARK(compare_with_pandas)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
