// Speed of the pair charts' views of 10^7 values as the window draws them, through the main
// window (offscreen): the XY chart (7), the correlogram (6) and the cross-correlation (5). For
// each, in one run: a repaint with nothing changed, a resize between two sizes of the graph area,
// and a drawing after the files have changed (read again: the XY and cross-correlation views
// read both files, the correlogram makes its two sequences of the series again), read at once as
// batch mode reads them. The counter `of_changed` gives each against the last, the cost of
// reading everything again. `pair_view_changed_held` is the same drawing after a change as the
// window makes it, the reading on a thread of its own: its time is the longest the window's
// thread is held at once (the repaint that starts the reading, or an event of the loop that waits
// for it: the drawing of its result), `of_changed` that against the drawing read at once, and
// `drawn_ms` the time until the chart is drawn. `pair_view_one_changed` is the drawing read at
// once after Y.DAT alone changed, X.DAT's values kept. `pair_view_mouse_first` is the first
// movements of the mouse over the chart after its drawing from files that changed (read in the
// background, as the window reads them), one every millisecond until the value under it shows:
// its time is the longest of them (the longest hold of the window's thread), `shown_ms` the time
// from the drawing until the value shows. `pair_view_mouse_later` is one of the movements that
// follow, sweeping the graph area: the readout under the mouse, its text drawn where the status
// line stands. `pair_readout_prepared` is the making of the readout's location and index of the
// points of the XY chart's and the correlogram's data, on a thread of its own after the drawing.
#include "charts/nearest_point.h"
#include "commands/command_dispatch.h"
#include "dialogs/user_dialogs.h"
#include "files/series_file.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/load_series.h"
#include "view/pair_view.h"
#include "view/repaint.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

constexpr int pair_size = 10'000'000;

// Files last modified an hour ago, as a user's files are by the time they are charted.
void set_file_time(const std::string& name, std::time_t t)
{
    const timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, name.c_str(), times, 0);
}

// The main window in a temporary folder with X.DAT and Y.DAT: X a random walk, Y a walk that
// follows it; Y is the current series.
struct Session {
    QTemporaryDir folder;
    std::string start;
    ScriptedUserDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    std::time_t file_time = std::time(nullptr) - 3600;

    Session()
    {
        char here[4096];
        start = getcwd(here, sizeof here) ? here : ".";
        [[maybe_unused]] const int entered = chdir(QFile::encodeName(folder.path()).constData());
        std::mt19937_64 random(20261224);
        std::normal_distribution<double> step;
        std::vector<double> x(pair_size);
        std::vector<double> y(pair_size);
        double a = 0;
        double b = 0;
        for (int i = 0; i < pair_size; ++i) {
            const double da = step(random);
            x[static_cast<std::size_t>(i)] = a += da;
            y[static_cast<std::size_t>(i)] = b += 0.6 * da + 0.8 * step(random);
        }
        write_series_file("X.DAT", x.data(), pair_size);
        write_series_file("Y.DAT", y.data(), pair_size);
        set_file_time("X.DAT", file_time);
        set_file_time("Y.DAT", file_time);

        install_user_dialogs(&dialogs);
        window = std::make_unique<MainWindow>(
            QFile::encodeName(folder.filePath("Quilmor.ini")).toStdString());
        window->stop_about_timer();
        workspace.about_timer = 0;
        window->show();
        QCoreApplication::processEvents();
        clear_list(workspace.selection_list);
        append_entry(workspace.selection_list, "X.DAT", QStringLiteral("X.DAT"));
        append_entry(workspace.selection_list, "Y.DAT", QStringLiteral("Y.DAT"));
        {
            const QSignalBlocker blocker(workspace.selection_list);
            workspace.selection_list->setCurrentRow(1);
        }
        load_current_series();
        size_area(396, 254);
    }

    ~Session()
    {
        window.reset();
        install_user_dialogs(nullptr);
        [[maybe_unused]] const int back = chdir(start.c_str());
    }

    // The inside of the graph area w x h pixels, which redraws its view.
    void size_area(int w, int h)
    {
        const int frame = workspace.graph_area->frameWidth();
        workspace.graph_area->resize(w + 2 * frame, h + 2 * frame);
    }

    // A change of both files (or of Y.DAT alone) that leaves their bytes: a new modification
    // time, a second later.
    void touch_files(bool both = true)
    {
        ++file_time;
        if (both)
            set_file_time("X.DAT", file_time);
        set_file_time("Y.DAT", file_time);
    }
};

std::unique_ptr<Session> the_session;

Session& session()
{
    if (!the_session)
        the_session = std::make_unique<Session>();
    return *the_session;
}

enum class Drawing {
    repaint,
    resize,
    changed,
    changed_held,
    one_changed,
    mouse_first,
    mouse_later
};

// The seconds of a drawing of view `command` after the files changed, kept to set `of_changed`.
std::map<int, double>& changed_seconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

void pair_view(benchmark::State& state, Drawing drawing)
{
    Session& s = session();
    const int command = static_cast<int>(state.range(0));
    s.size_area(396, 254);
    set_pair_readings_in_background(false);
    handle_command(make_command_word(command, code_menu));
    redraw_graph_area();
    set_pair_readings_in_background(drawing == Drawing::changed_held);
    bool wide = false;
    double seconds = 0;
    double drawn = 0;
    int move = 0;
    if (drawing == Drawing::mouse_later)
        graph_area_mouse_move(0, 0);
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        switch (drawing) {
        case Drawing::mouse_first: {
            state.PauseTiming();
            s.touch_files();
            if (command == cmd_correlogram) {
                std::vector<double> values(workspace.series.values().begin(),
                                           workspace.series.values().end());
                workspace.series.replace(std::move(values));
                workspace.series.analyse();
            }
            set_pair_readings_in_background(true);
            redraw_graph_area();
            while (pair_reading_pending()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                QCoreApplication::processEvents();
            }
            // The chart is drawn: the mouse moves over it every millisecond until its value
            // shows, each movement a hold of the window's thread.
            const auto drawn_at = std::chrono::steady_clock::now();
            double held = 0;
            for (;;) {
                const auto round = std::chrono::steady_clock::now();
                graph_area_mouse_move(200, 130);
                held = std::max(
                    held, std::chrono::duration<double>(std::chrono::steady_clock::now() - round)
                              .count());
                if (chart_readout(200, 130))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            drawn +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - drawn_at).count();
            set_pair_readings_in_background(false);
            state.ResumeTiming();
            state.SetIterationTime(held);
            seconds += held;
            continue;
        }
        case Drawing::mouse_later: {
            // Across the area and down it, a new place at each movement.
            ++move;
            graph_area_mouse_move(move * 37 % 396, move * 23 % 254);
            break;
        }
        case Drawing::repaint:
            redraw_graph_area();
            break;
        case Drawing::resize:
            wide = !wide;
            s.size_area(wide ? 800 : 396, wide ? 500 : 254);
            break;
        case Drawing::changed:
        case Drawing::changed_held:
        case Drawing::one_changed:
            state.PauseTiming();
            s.touch_files(drawing != Drawing::one_changed);
            if (command == cmd_correlogram) {
                // A new revision of the same values: the correlogram's sequences are made again.
                std::vector<double> values(workspace.series.values().begin(),
                                           workspace.series.values().end());
                workspace.series.replace(std::move(values));
                workspace.series.analyse();
            }
            state.ResumeTiming();
            begin = std::chrono::steady_clock::now();
            redraw_graph_area();
            break;
        }
        if (drawing == Drawing::changed_held) {
            // The repaint that started the reading, then each round of the event loop until
            // the chart is drawn from its result; the waits between them hold nothing.
            double held =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            while (pair_reading_pending()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const auto round = std::chrono::steady_clock::now();
                QCoreApplication::processEvents();
                held = std::max(
                    held, std::chrono::duration<double>(std::chrono::steady_clock::now() - round)
                              .count());
            }
            drawn +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            state.SetIterationTime(held);
            seconds += held;
            benchmark::DoNotOptimize(workspace.graph_area->image().constBits());
            continue;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::DoNotOptimize(workspace.graph_area->image().constBits());
    }
    set_pair_readings_in_background(false);
    seconds /= static_cast<double>(state.iterations());
    if (drawing == Drawing::changed_held)
        state.counters["drawn_ms"] = 1000 * drawn / static_cast<double>(state.iterations());
    if (drawing == Drawing::mouse_first)
        state.counters["shown_ms"] = 1000 * drawn / static_cast<double>(state.iterations());
    if (drawing == Drawing::changed)
        changed_seconds()[command] = seconds;
    else if (changed_seconds().count(command) != 0)
        state.counters["of_changed"] = seconds / changed_seconds()[command];
}

void pair_view_changed(benchmark::State& state)
{
    pair_view(state, Drawing::changed);
}

void pair_view_changed_held(benchmark::State& state)
{
    pair_view(state, Drawing::changed_held);
}

void pair_view_one_changed(benchmark::State& state)
{
    pair_view(state, Drawing::one_changed);
}

void pair_view_mouse_first(benchmark::State& state)
{
    pair_view(state, Drawing::mouse_first);
}

void pair_view_mouse_later(benchmark::State& state)
{
    pair_view(state, Drawing::mouse_later);
}

void pair_readout_prepared(benchmark::State& state)
{
    session();
    PairChartData data;
    if (state.range(0) == cmd_correlogram) {
        make_correlogram_data(workspace.series.values(), workspace.series.size(), "Y", data);
    } else {
        data.x = load_series_file("X.DAT", nullptr).values;
        data.y = load_series_file("Y.DAT", nullptr).values;
    }
    const std::size_t n = std::min(data.x.size(), data.y.size());
    for (auto _ : state) {
        SquareReadout readout;
        prepare_square_readout(data.x, data.y, n, readout);
        benchmark::DoNotOptimize(readout.index.memory());
        state.counters["bytes_per_point"] =
            static_cast<double>(readout.index.memory()) / static_cast<double>(n);
    }
}

void pair_view_repaint(benchmark::State& state)
{
    pair_view(state, Drawing::repaint);
}

void pair_view_resize(benchmark::State& state)
{
    pair_view(state, Drawing::resize);
}

void views(benchmark::internal::Benchmark* b)
{
    b->Arg(cmd_xy_chart)->Arg(cmd_correlogram)->Arg(cmd_cross_correlation);
    b->Unit(benchmark::kMillisecond);
}

void pair_views(benchmark::internal::Benchmark* b)
{
    views(b);
    b->UseRealTime();
}

// Timed by the longest hold of the window's thread, a few milliseconds of each drawing of a few
// hundred: a fixed count of drawings, not as many as would make the holds add up to a while.
void held_views(benchmark::internal::Benchmark* b)
{
    views(b);
    b->UseManualTime()->Iterations(12);
}

// Each first movement follows a reading of both files: a fixed count of them.
void first_moves(benchmark::internal::Benchmark* b)
{
    views(b);
    b->UseManualTime()->Iterations(8);
}

} // namespace

// The drawing after a change first: the others give their figure against it.
BENCHMARK(pair_view_changed)->Apply(pair_views);
BENCHMARK(pair_view_changed_held)->Apply(held_views);
BENCHMARK(pair_view_one_changed)->Arg(cmd_xy_chart)->Arg(cmd_cross_correlation)->Apply([](auto* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime();
});
BENCHMARK(pair_view_repaint)->Apply(pair_views);
BENCHMARK(pair_view_resize)->Apply(pair_views);
BENCHMARK(pair_view_mouse_first)->Apply(first_moves);
BENCHMARK(pair_view_mouse_later)->Apply(pair_views);
BENCHMARK(pair_readout_prepared)->Arg(cmd_xy_chart)->Arg(cmd_correlogram)->Apply([](auto* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime();
});

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    the_session.reset();
    return 0;
}
