// Frame time of the zoomed line chart of a series of 10^7 values: one frame is the clear of the
// graph area and the chart of the range shown, drawn column by column from the min/max pyramid
// ("range"), beside the same range drawn by the full line chart from every value ("full"), the
// peer. Also the pyramid's build, paid once per series. Ranges: the whole series, 10^6 and 10^4
// values; areas: the graph area's first size and a full-screen one.
#include "analysis/statistics.h"
#include "charts/line_chart.h"
#include "charts/min_max_pyramid.h"
#include "charts/primitives.h"
#include "charts/range_chart.h"
#include "surfaces/qimage_surface.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <span>
#include <vector>

using namespace quilmor;

namespace {

constexpr std::size_t zoom_series_size = 10'000'000;

// A random walk with a slow wave: every column has a different span of values.
const std::vector<double>& zoom_values()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(20261222);
        std::normal_distribution<double> step(0, 1);
        std::vector<double> v(zoom_series_size);
        double x = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = (x += step(random)) + 500 * std::sin(static_cast<double>(i) * 1e-5);
        return v;
    }();
    return values;
}

const MinMaxPyramid& zoom_pyramid()
{
    static const MinMaxPyramid pyramid(zoom_values());
    return pyramid;
}

IndexRange range_of(std::int64_t count)
{
    // A range in the middle of the series.
    const auto total = static_cast<std::int64_t>(zoom_series_size);
    return {(total - count) / 2, count};
}

void frame(benchmark::State& state, bool columns)
{
    const std::vector<double>& values = zoom_values();
    const MinMaxPyramid& pyramid = zoom_pyramid();
    const IndexRange range = range_of(state.range(0));
    QImage image(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                 QImage::Format_RGB32);
    QImageSurface surface(image);
    ChartSettings settings;
    settings.line_height = surface.line_height();
    settings.char_width = surface.char_width();
    const std::span<const double> shown(values.data() + range.first,
                                        static_cast<std::size_t>(range.count));
    const SeriesStatistics statistics =
        compute_statistics(shown.data(), static_cast<int>(shown.size()));
    ClassCounts counts{};
    int rotation = 0;
    for (auto _ : state) {
        clear_graph_area(surface, settings.background_colour, true);
        if (columns)
            draw_range_chart(surface, settings, rotation, values, pyramid, range);
        else
            draw_chart(surface, settings, rotation, shown, static_cast<int>(shown.size()), false,
                       "stat", statistics, static_cast<int>(shown.size()), counts);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void range_frame(benchmark::State& state)
{
    frame(state, true);
}

void full_frame(benchmark::State& state)
{
    frame(state, false);
}

void pyramid_build(benchmark::State& state)
{
    const std::vector<double>& values = zoom_values();
    for (auto _ : state) {
        MinMaxPyramid pyramid(values);
        benchmark::DoNotOptimize(pyramid.size());
    }
}

void frame_sizes(benchmark::internal::Benchmark* b)
{
    for (std::int64_t count : {10'000'000, 1'000'000, 10'000})
        for (auto [w, h] : {std::pair{396, 254}, std::pair{1900, 1000}})
            b->Args({count, w, h});
}

} // namespace

BENCHMARK(range_frame)->Apply(frame_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(full_frame)->Apply(frame_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(pyramid_build)->Unit(benchmark::kMillisecond);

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
