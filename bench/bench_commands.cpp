// Speed of the transformation commands on 10^6 values through handle_command on the real main
// window (offscreen): the kernel, the replacement of the arrays and the common refresh with its
// statistics, autocorrelation and spectrum and the line chart.
#include "commands/command_dispatch.h"
#include "dialogs/user_dialogs.h"
#include "view/repaint.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "bench_data.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

constexpr int series_size = bench_series_size;

// The series as a load leaves it: values and derived arrays, before their analysis.
void make_current_series()
{
    workspace.series.replace(std::vector<double>(bench_values()));
    workspace.series.set_difference_order(0);
}

void transformation(benchmark::State& state)
{
    const int number = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        make_current_series();
        state.ResumeTiming();
        handle_command(make_command_word(number, code_menu));
        benchmark::DoNotOptimize(workspace.series.statistics());
    }
    state.SetLabel(number == cmd_first_differences ? "differences"
                   : number == cmd_cumulate        ? "cumulation"
                   : number == cmd_sort            ? "sort"
                                                   : "logarithm");
}
BENCHMARK(transformation)
    ->Arg(cmd_first_differences)
    ->Arg(cmd_cumulate)
    ->Arg(cmd_sort)
    ->Arg(cmd_logarithm)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || chdir(folder.path().toLocal8Bit().constData()) != 0)
        return 1;
    ScriptedUserDialogs dialogs;
    install_user_dialogs(&dialogs);
    MainWindow window(folder.filePath("Quilmor.ini").toStdString());
    window.stop_about_timer();
    window.show();
    QApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    install_user_dialogs(nullptr);
    return dialogs.messages.empty() ? 0 : 1;
}
