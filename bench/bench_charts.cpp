// Speed of the charts of a long series on the graph area's image, each drawn as its repaint
// draws it (clear with the grid, header and plot): the line chart, the spectrum's stems and
// polyline, the histogram with the line chart over it, the radial chart and the pair charts, up
// to 10^7 values.
#include "analysis/statistics.h"
#include "charts/histogram_chart.h"
#include "charts/line_chart.h"
#include "charts/min_max_pyramid.h"
#include "charts/pair_chart.h"
#include "charts/primitives.h"
#include "charts/radial_chart.h"
#include "charts/range_chart.h"
#include "files/series_file.h"
#include "surfaces/qimage_surface.h"
#include "surfaces/recording_surface.h"

#include "bench_data.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace quilmor;

static void line_chart(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = std::sin(static_cast<double>(i) * 0.001) + static_cast<double>(i % 7) * 0.1;
    const SeriesStatistics statistics = compute_statistics(values.data(), static_cast<int>(n));
    QImage image(400, 258, QImage::Format_RGB32);
    QImageSurface surface(image);
    ChartSettings settings;
    settings.line_height = surface.line_height();
    settings.char_width = surface.char_width();
    ClassCounts counts{};
    int rotation = 0;
    for (auto _ : state) {
        clear_graph_area(surface, settings.background_colour, true);
        draw_chart(surface, settings, rotation, values, static_cast<int>(n), false, "stat",
                   statistics, static_cast<int>(n), counts);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(line_chart)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same repaint as the window draws it: from the series' min/max pyramid (built once, before
// the timing) where the series is long, the line chart above being its peer.
static void line_chart_repaint(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = std::sin(static_cast<double>(i) * 0.001) + static_cast<double>(i % 7) * 0.1;
    const SeriesStatistics statistics = compute_statistics(values.data(), static_cast<int>(n));
    const MinMaxPyramid pyramid(values);
    QImage image(400, 258, QImage::Format_RGB32);
    QImageSurface surface(image);
    ChartSettings settings;
    settings.line_height = surface.line_height();
    settings.char_width = surface.char_width();
    ClassCounts counts{};
    int rotation = 0;
    for (auto _ : state) {
        clear_graph_area(surface, settings.background_colour, true);
        draw_series_chart(surface, settings, rotation, values, pyramid, statistics, counts);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(line_chart_repaint)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

namespace {

std::vector<double> noisy_values(std::size_t n)
{
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] =
            std::sin(static_cast<double>(i) * 1e-5) + std::cos(static_cast<double>(i) * 1.7);
    return values;
}

struct ChartArea {
    QImage image{400, 258, QImage::Format_RGB32};
    QImageSurface surface{image};
    ChartSettings settings;
    ClassCounts counts{};
    int rotation = 0;
    ChartArea()
    {
        settings.line_height = surface.line_height();
        settings.char_width = surface.char_width();
        settings.rotate_colours = false;
    }
};

} // namespace

// The spectrum view: n / 2 stems and the polyline over them.
static void spectrum_chart(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> spectrum = noisy_values(n / 2);
    const SeriesStatistics statistics =
        compute_statistics(spectrum.data(), static_cast<int>(n / 2));
    ChartArea area;
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_chart(area.surface, area.settings, area.rotation, spectrum, static_cast<int>(n / 2),
                   true, spectrum_title, statistics, static_cast<int>(n), area.counts);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}
BENCHMARK(spectrum_chart)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same as the window repaints it: from the spectrum's pyramid (built once, before the
// timing), spectrum_chart above being its peer; and the first drawing, which builds it.
static void spectrum_chart_repaint(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> spectrum = noisy_values(n / 2);
    const SeriesStatistics statistics =
        compute_statistics(spectrum.data(), static_cast<int>(n / 2));
    const MinMaxPyramid pyramid(spectrum);
    ChartArea area;
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_spectrum_chart(area.surface, area.settings, area.rotation, spectrum, pyramid,
                            statistics, static_cast<int>(n), area.counts);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}
BENCHMARK(spectrum_chart_repaint)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

static void spectrum_chart_first(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> spectrum = noisy_values(n / 2);
    const SeriesStatistics statistics =
        compute_statistics(spectrum.data(), static_cast<int>(n / 2));
    ChartArea area;
    for (auto _ : state) {
        const MinMaxPyramid pyramid(spectrum);
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_spectrum_chart(area.surface, area.settings, area.rotation, spectrum, pyramid,
                            statistics, static_cast<int>(n), area.counts);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}
BENCHMARK(spectrum_chart_first)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The histogram view's repaint: the bars, then the line chart over them.
static void histogram_view(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> values = noisy_values(n);
    const SeriesStatistics statistics = compute_statistics(values.data(), static_cast<int>(n));
    ChartArea area;
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_chart(area.surface, area.settings, area.rotation, values, 13, true, histogram_title,
                   statistics, static_cast<int>(n), area.counts);
        draw_chart(area.surface, area.settings, area.rotation, values, static_cast<int>(n), false,
                   statistics_title, statistics, static_cast<int>(n), area.counts);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}
BENCHMARK(histogram_view)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same as the window repaints it: the bars from the histogram's summary and the line chart
// over them from the series' pyramid (both taken once, before the timing).
static void histogram_view_repaint(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> values = noisy_values(n);
    const SeriesStatistics statistics = compute_statistics(values.data(), static_cast<int>(n));
    const MinMaxPyramid pyramid(values);
    const HistogramSummary summary = summarize_histogram(values, static_cast<int>(n));
    ChartArea area;
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_histogram_chart(area.surface, area.settings, area.rotation, summary, area.counts);
        draw_series_chart(area.surface, area.settings, area.rotation, values, pyramid, statistics,
                          area.counts);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}
BENCHMARK(histogram_view_repaint)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The radial chart as a resize draws it: its trace built afresh at each drawing. Arguments: the
// series length and the period.
static void radial_chart(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const int period = static_cast<int>(state.range(1));
    const std::vector<double> values = noisy_values(n);
    const SeriesStatistics statistics = compute_statistics(values.data(), static_cast<int>(n));
    ChartArea area;
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_radial_chart(area.surface, area.settings, area.rotation, values, static_cast<int>(n),
                          period, statistics);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}
BENCHMARK(radial_chart)
    ->Args({1000000, 12})
    ->Args({10000000, 12})
    ->Args({10000000, 7})
    ->Args({10000000, 60})
    ->Args({10000000, 100})
    ->Args({10000000, 150})
    ->Args({10000000, 250})
    ->Args({10000000, 365})
    ->Args({10000000, 10000})
    ->Unit(benchmark::kMillisecond);

// The same as the window repaints it for an expose or a change of view: from the trace kept since
// the last drawing at that size.
static void radial_chart_repaint(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const int period = static_cast<int>(state.range(1));
    const std::vector<double> values = noisy_values(n);
    const SeriesStatistics statistics = compute_statistics(values.data(), static_cast<int>(n));
    ChartArea area;
    RadialTrace trace;
    draw_radial_chart(area.surface, area.settings, area.rotation, values, static_cast<int>(n),
                      period, statistics, &trace);
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_radial_chart(area.surface, area.settings, area.rotation, values, static_cast<int>(n),
                          period, statistics, &trace);
        benchmark::DoNotOptimize(area.image.constBits());
    }
    state.counters["trace_bytes"] = static_cast<double>(trace.memory());
}
BENCHMARK(radial_chart_repaint)
    ->Args({10000000, 12})
    ->Args({10000000, 10000})
    ->Unit(benchmark::kMillisecond);

// The spectrum and radial views drawn through the recording surface that the graph area draws
// on (it keeps the drawings the SVG export draws again): the ratio to spectrum_chart and
// radial_chart is its cost.
static void spectrum_chart_recorded(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> spectrum = noisy_values(n / 2);
    const SeriesStatistics statistics =
        compute_statistics(spectrum.data(), static_cast<int>(n / 2));
    ChartArea area;
    RecordingSurface recording(area.surface);
    for (auto _ : state) {
        clear_graph_area(recording, area.settings.background_colour, true);
        draw_chart(recording, area.settings, area.rotation, spectrum, static_cast<int>(n / 2), true,
                   spectrum_title, statistics, static_cast<int>(n), area.counts);
        benchmark::DoNotOptimize(area.image.constBits());
    }
    state.counters["kept"] = static_cast<double>(recording.kept());
}
BENCHMARK(spectrum_chart_recorded)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

static void radial_chart_recorded(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> values = noisy_values(n);
    const SeriesStatistics statistics = compute_statistics(values.data(), static_cast<int>(n));
    ChartArea area;
    RecordingSurface recording(area.surface);
    for (auto _ : state) {
        clear_graph_area(recording, area.settings.background_colour, true);
        draw_radial_chart(recording, area.settings, area.rotation, values, static_cast<int>(n), 12,
                          statistics);
        benchmark::DoNotOptimize(area.image.constBits());
    }
    state.counters["kept"] = static_cast<double>(recording.kept());
}
BENCHMARK(radial_chart_recorded)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

namespace {

// Two long sequences for the pair charts: X the noisy series, Y a noisy series of its own, so
// that the trajectory crosses the square again and again.
PairChartData noisy_pair(std::size_t n)
{
    PairChartData data;
    data.x = noisy_values(n);
    data.y.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        data.y[i] =
            std::cos(static_cast<double>(i) * 3e-6) + std::sin(static_cast<double>(i) * 2.3) * 0.5;
    data.x_label = "X.DAT";
    data.y_label = "Y.DAT";
    return data;
}

// A pair chart as its repaint draws it on the cleared graph area: `lagged` and `cross` as
// draw_pair_chart takes them.
void pair_chart_repaint(benchmark::State& state, const PairChartData& data, bool lagged, bool cross)
{
    ChartArea area;
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_pair_chart(area.surface, area.settings, area.rotation, data, lagged, cross);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}

} // namespace

// The XY chart of two noisy series: the trajectory through every point.
static void xy_chart(benchmark::State& state)
{
    pair_chart_repaint(state, noisy_pair(static_cast<std::size_t>(state.range(0))), false, false);
}
BENCHMARK(xy_chart)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The correlogram of the noisy series: each value against the one before it.
static void correlogram_chart(benchmark::State& state)
{
    const std::vector<double> values = noisy_values(static_cast<std::size_t>(state.range(0)));
    PairChartData data;
    make_correlogram_data(values, static_cast<int>(values.size()), "N.DAT", data);
    pair_chart_repaint(state, data, true, false);
}
BENCHMARK(correlogram_chart)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same as the window repaints it for an expose or a change of view: from the trace kept since
// the last drawing at that size.
static void correlogram_chart_repaint(benchmark::State& state)
{
    const std::vector<double> values = noisy_values(static_cast<std::size_t>(state.range(0)));
    const int n = static_cast<int>(values.size());
    PairChartData data;
    make_correlogram_data(values, n, "N.DAT", data);
    CorrelogramTrace trace;
    trace.follow(values, n, compute_statistics(values.data(), n));
    ChartArea area;
    draw_pair_chart(area.surface, area.settings, area.rotation, data, true, false, &trace);
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        draw_pair_chart(area.surface, area.settings, area.rotation, data, true, false, &trace);
        benchmark::DoNotOptimize(area.image.constBits());
    }
    state.counters["trace_bytes"] = static_cast<double>(trace.memory());
}
BENCHMARK(correlogram_chart_repaint)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same two charts of random series, as measured ones are: the XY chart of two random walks
// (whose lines are short) and the correlogram of white noise (a cloud of long lines).
static void xy_chart_of_walks(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::mt19937_64 random(20261222);
    std::normal_distribution<double> step;
    PairChartData data;
    data.x.resize(n);
    data.y.resize(n);
    double x = 0;
    double y = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = step(random);
        data.x[i] = x += dx;
        data.y[i] = y += 0.6 * dx + 0.8 * step(random);
    }
    pair_chart_repaint(state, data, false, false);
}
BENCHMARK(xy_chart_of_walks)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

static void correlogram_of_noise(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::mt19937_64 random(20261223);
    std::normal_distribution<double> normal;
    std::vector<double> values(n);
    for (double& v : values)
        v = normal(random);
    PairChartData data;
    make_correlogram_data(values, static_cast<int>(n), "N.DAT", data);
    pair_chart_repaint(state, data, true, false);
}
BENCHMARK(correlogram_of_noise)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The cross-correlation chart of two noisy series: 40 lags a side.
static void cross_correlation_chart(benchmark::State& state)
{
    pair_chart_repaint(state, noisy_pair(static_cast<std::size_t>(state.range(0))), false, true);
}
BENCHMARK(cross_correlation_chart)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

namespace {

// Two series files of n values, as the XY and cross-correlation charts read them: X a random
// walk, Y a walk that follows it, written once a size for the whole run.
BenchFolder& pair_folder()
{
    static BenchFolder folder({"X1000000.DAT", "Y1000000.DAT", "X10000000.DAT", "Y10000000.DAT"});
    return folder;
}

std::pair<std::string, std::string> pair_files(std::size_t n)
{
    static std::map<std::size_t, std::pair<std::string, std::string>> written;
    auto found = written.find(n);
    if (found != written.end())
        return found->second;
    std::mt19937_64 random(20261224);
    std::normal_distribution<double> step;
    std::vector<double> x(n);
    std::vector<double> y(n);
    double a = 0;
    double b = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double da = step(random);
        x[i] = a += da;
        y[i] = b += 0.6 * da + 0.8 * step(random);
    }
    const std::string size = std::to_string(n);
    std::pair<std::string, std::string> names{pair_folder().file("X" + size + ".DAT"),
                                              pair_folder().file("Y" + size + ".DAT")};
    write_series_file(names.first, x.data(), static_cast<int>(n));
    write_series_file(names.second, y.data(), static_cast<int>(n));
    return written[n] = names;
}

// The two files of a pair chart read as its drawing reads them, at the same time.
void pair_files_read(benchmark::State& state)
{
    const auto [x_file, y_file] = pair_files(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        SeriesFilePair files = load_series_file_pair(x_file, y_file, nullptr);
        benchmark::DoNotOptimize(files.first.values.data());
        benchmark::DoNotOptimize(files.second.values.data());
    }
}

// The same two files read one after the other, as they were before.
void pair_files_read_in_turn(benchmark::State& state)
{
    const auto [x_file, y_file] = pair_files(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        SeriesFileContents x = load_series_file(x_file, nullptr);
        SeriesFileContents y = load_series_file(y_file, nullptr);
        benchmark::DoNotOptimize(x.values.data());
        benchmark::DoNotOptimize(y.values.data());
    }
}

// A whole repaint of the XY chart (`cross` off) or the cross-correlation chart of two files:
// both read from disk, cut to the shorter, and drawn on the cleared graph area.
void pair_chart_from_files(benchmark::State& state, bool cross)
{
    const auto [x_file, y_file] = pair_files(static_cast<std::size_t>(state.range(0)));
    ChartArea area;
    for (auto _ : state) {
        clear_graph_area(area.surface, area.settings.background_colour, true);
        SeriesFilePair files = load_series_file_pair(x_file, y_file, nullptr);
        PairChartData data;
        data.x = std::move(files.first.values);
        data.y = std::move(files.second.values);
        const std::size_t n = std::min(data.x.size(), data.y.size());
        data.x.resize(n);
        data.y.resize(n);
        data.x_label = "X.DAT";
        data.y_label = "Y.DAT";
        draw_pair_chart(area.surface, area.settings, area.rotation, data, false, cross);
        benchmark::DoNotOptimize(area.image.constBits());
    }
}

void xy_chart_from_files(benchmark::State& state)
{
    pair_chart_from_files(state, false);
}

void cross_correlation_from_files(benchmark::State& state)
{
    pair_chart_from_files(state, true);
}

} // namespace

BENCHMARK(pair_files_read)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(pair_files_read_in_turn)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(xy_chart_from_files)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(cross_correlation_from_files)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
