// Speed of the line chart of a long series on the graph area's image: clear with the grid,
// header and polyline, as loading a series draws it.
#include "analysis/statistics.h"
#include "charts/line_chart.h"
#include "charts/primitives.h"
#include "surfaces/qimage_surface.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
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
BENCHMARK(line_chart)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
