// Speed of the "&Analisi" commands as a user runs them, through handle_command on the main
// window (offscreen, scripted dialogs): the regression over 100000 observations and 10 regressor
// series with an intercept, and the FDH analysis over 5000 DMUs with 3 inputs and 2 outputs,
// each from reading the series files to the report shown. Beside each, the engine's run over the
// same files, so that the difference is what the command path adds (warnings' seam, progress
// indicator, path label, file list refresh, text window).
#include "commands/command_dispatch.h"
#include "dialogs/user_dialogs.h"
#include "regression/fdh.h"
#include "regression/regression_input.h"
#include "regression/regression_report.h"
#include "view/browser.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

// Four benchmarks share one lazily built session, which writes random series files into a
// temporary folder, makes it the current directory and opens the main window there. The command
// benchmarks fill the window's selection list and dispatch a menu command, then check the scripted
// dialogs for the report. The engine benchmarks call the analysis on the same files without the
// window. The application object has to exist before the session and outlive it.
constexpr int observations = 100'000;
constexpr int regressor_count = 10;
constexpr int dmu_count = 5'000;

// One value per line with six decimals. The file is opened in binary mode, so the CR LF written
// here stays as it is on every platform.
void write_series(const std::string& name, const std::vector<double>& values)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    for (double v : values)
        std::fprintf(f, "%f\r\n", v);
    std::fclose(f);
}

// The main window in a temporary folder holding the series files of both analyses.
struct Session {
    // Declared first, so it is destroyed last, when the window is gone and the destructor has
    // already left the folder.
    QTemporaryDir folder;
    std::string start;
    ScriptedUserDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    std::vector<std::string> regression_files;
    std::vector<std::string> fdh_files;

    Session()
    {
        char here[4096];
        start = getcwd(here, sizeof here) ? here : ".";
        // From here on the bare file names, in write_series and in the benchmarks, resolve inside
        // the temporary folder.
        [[maybe_unused]] const int entered = chdir(QFile::encodeName(folder.path()).constData());
        std::mt19937_64 gen(12345);
        std::normal_distribution<double> normal(0.0, 1.0);
        // y starts at the intercept 2.0 and gains (j + 1) * 0.25 times each regressor, so the true
        // coefficients run from 0.25 for x0 to 2.5 for x9.
        std::vector<double> y(observations, 2.0);
        regression_files.push_back("y.dat");
        for (int j = 0; j < regressor_count; ++j) {
            std::vector<double> x(observations);
            for (int i = 0; i < observations; ++i) {
                x[i] = 10.0 * normal(gen) + j;
                y[i] += (j + 1) * 0.25 * x[i];
            }
            regression_files.push_back("x" + std::to_string(j) + ".dat");
            write_series(regression_files.back(), x);
        }
        for (double& v : y)
            v += normal(gen);
        // Written last because y is complete only after all the regressors and the noise have been
        // added.
        write_series("y.dat", y);

        std::lognormal_distribution<double> size(0.0, 1.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::vector<double>> dmus(5, std::vector<double>(dmu_count));
        for (int o = 0; o < dmu_count; ++o) {
            // One size per DMU scales all five columns, so large units have both large inputs and
            // large outputs: with s = 2 each value lies between 1 and 3.
            const double s = size(gen);
            for (auto& column : dmus)
                column[o] = s * (0.5 + unit(gen));
        }
        for (int c = 0; c < 5; ++c) {
            // The number runs on across both groups: in0, in1, in2, out3, out4.
            fdh_files.push_back((c < 3 ? "in" : "out") + std::to_string(c) + ".dat");
            write_series(fdh_files.back(), dmus[c]);
        }

        // Installed before the window is built and removed after it is destroyed, so the window
        // never lives without the scripted dialogs.
        install_user_dialogs(&dialogs);
        window = std::make_unique<MainWindow>(
            QFile::encodeName(folder.filePath("Quilmor.ini")).toStdString());
        window->stop_about_timer();
        workspace.about_timer = 0;
        window->show();
        // Handles the events that showing the window has queued, so that they do not fall into the
        // first timed iteration.
        QCoreApplication::processEvents();
        workspace.intercept_flag = 1;
        workspace.trend_flag = 0;
    }

    ~Session()
    {
        window.reset();
        install_user_dialogs(nullptr);
        [[maybe_unused]] const int back = chdir(start.c_str());
    }

    // The selection list holds `names`, with entry `selected` selected.
    void select(const std::vector<std::string>& names, int selected)
    {
        clear_list(workspace.selection_list);
        for (const std::string& name : names)
            append_entry(workspace.selection_list, name, QString::fromStdString(name));
        // Keeps the list from emitting its selection signals, so no connected slot runs for this
        // change.
        const QSignalBlocker blocker(workspace.selection_list);
        workspace.selection_list->setCurrentRow(selected);
    }
};

// Made on first use, ended in main before the application.
std::unique_ptr<Session> the_session;

// Needs a live QApplication. The benchmarks call it before their timed loop, so the setup is not
// measured.
Session& session()
{
    if (!the_session)
        the_session = std::make_unique<Session>();
    return *the_session;
}

void regression_command(benchmark::State& state)
{
    Session& s = session();
    s.select(s.regression_files, 0);
    for (auto _ : state) {
        // Emptied in each iteration, so a count of one below means that this very command showed
        // its report. Messages are not emptied: a single one fails the run.
        s.dialogs.text_windows.clear();
        handle_command(make_command_word(cmd_regression, code_menu));
        if (s.dialogs.text_windows.size() != 1 || !s.dialogs.messages.empty())
            state.SkipWithError("the regression did not show its report");
    }
    state.SetItemsProcessed(state.iterations() * observations);
}
BENCHMARK(regression_command)->Unit(benchmark::kMillisecond);

void regression_engine_from_files(benchmark::State& state)
{
    Session& s = session();
    const RegressionOptions options{true, false, false};
    for (auto _ : state) {
        const RegressionResult r =
            compute_regression_from_files("", "y.dat", s.regression_files, options, nullptr);
        // The result files are written only after a successful fit, and that writing is part of
        // the measured time.
        if (r.outcome != RegressionOutcome::fitted || !write_regression_files(r, "").ok)
            state.SkipWithError("the regression failed");
    }
    state.SetItemsProcessed(state.iterations() * observations);
}
BENCHMARK(regression_engine_from_files)->Unit(benchmark::kMillisecond);

void fdh_command(benchmark::State& state)
{
    Session& s = session();
    // Row 2, counted from zero, is in2, the last input; the engine's benchmark passes the same
    // split as a count of 3.
    s.select(s.fdh_files, 2);
    for (auto _ : state) {
        s.dialogs.text_windows.clear();
        handle_command(make_command_word(cmd_fdh, code_menu));
        if (s.dialogs.text_windows.size() != 1 || !s.dialogs.messages.empty())
            state.SkipWithError("the FDH analysis did not show its report");
    }
    state.SetItemsProcessed(state.iterations() * dmu_count);
}
BENCHMARK(fdh_command)->Unit(benchmark::kMillisecond);

void fdh_engine_from_files(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        const FdhRun run = run_fdh_files("", s.fdh_files, 3, nullptr);
        if (!run.written)
            state.SkipWithError("the FDH analysis failed");
    }
    state.SetItemsProcessed(state.iterations() * dmu_count);
}
BENCHMARK(fdh_engine_from_files)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which chooses its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Left to static destruction, the window would outlive the QApplication, which ends with main.
    the_session.reset();
    return 0;
}
