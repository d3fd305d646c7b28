// How near a long load comes to its limit, in one run: the limit is the bare parse of the series
// file (its bytes read on the threads the program reads with, std::from_chars over its lines on
// the same threads, into storage had once; the program's own reading, load_series_file, is shown
// beside it) plus one FFTW transform of the series' length (r2c,
// FFTW_ESTIMATE, the same threads, planning excluded). A second limit, the one the
// autocorrelation's definition sets, takes instead of that transform the two that the sums of
// all n lags need at the least: the transform of the values padded with zeros to 2n points and
// its inverse (r2c and c2r of 2n points, the same plans' flags and threads). Against them: the
// batch load (the selection list's notification as the statement `select` sends it: read,
// statistics, autocorrelation, spectrum, ranking, the line chart's pyramid, bounds and drawing) and
// the click in the window (a mouse click on the selection list's entry until the graph area is
// painted), on the main window offscreen. The phases of the load are timed on their own as well, to
// show where its time goes. Each figure is the best of a few runs, interleaved; the ratios are from
// the same run.
//
//     bench_load_limit            10^7 values
//     bench_load_limit 100000000  any length (10^8 takes about 4 GB)
//     QUILMOR_BENCH_LARGE=1 bench_load_limit   10^7, then 10^8
#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "charts/chart_scales.h"
#include "commands/command_dispatch.h"
#include "dialogs/user_dialogs.h"
#include "files/series_file.h"
#include "series/current_series.h"
#include "threads/run_parts.h"
#include "view/browser.h"
#include "view/command_word.h"
#include "view/graph_area.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The threads the program reads and transforms a long series on.
std::size_t program_threads()
{
    return thread_count(8);
}

// A trend, two waves and noise from a counter-based generator (the same values on any thread).
double generated_value(std::size_t t)
{
    std::uint64_t z = t * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const double noise = static_cast<double>(z >> 11) * 0x1p-53 - 0.5;
    const double x = static_cast<double>(t);
    return 50 + 1e-7 * x + 4 * std::sin(2 * M_PI * x / 365.0) + 2 * std::cos(2 * M_PI * x / 7.0) +
           6 * noise;
}

bool write_generated_file(const std::string& name, std::size_t n)
{
    std::vector<double> values(n);
    run_pieces(n, program_threads(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t)
            values[t] = generated_value(t);
    });
    const SeriesToWrite one{name, values};
    return write_series_files({&one, 1}, SeriesNumberForm::fixed) < 0;
}

// The limit: the file's bytes read in parts on threads, its lines counted and converted in
// pieces on the same threads straight into their places, then one transform of that length.
struct LimitTimes {
    double program_reading = 0;
    double parse = 0;
    double transform = 0;
    double sum = 0;
    double lag_transforms = 0; // r2c and c2r of 2n points
    double lag_sum = 0;        // parse + lag_transforms
};

LimitTimes measure_limit(const std::string& name)
{
    LimitTimes times;
    const std::size_t threads = program_threads();
    // The program's own reading, shown beside it: the limit stays that of std::from_chars, the
    // same yardstick for every version of the program.
    auto start = Clock::now();
    const std::size_t read = load_series_file(name, nullptr).values.size();
    times.program_reading = seconds_since(start);

    start = Clock::now();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return times;
    const auto size = static_cast<std::size_t>(st.st_size);
    char* text = static_cast<char*>(std::malloc(size));
    run_pieces(size, threads, [&](std::size_t, std::size_t begin, std::size_t end) {
        while (begin < end) {
            const ssize_t got = ::pread(fd, text + begin, end - begin, static_cast<off_t>(begin));
            if (got <= 0)
                break;
            begin += static_cast<std::size_t>(got);
        }
    });
    ::close(fd);
    // Pieces of whole lines.
    std::vector<const char*> cuts(threads + 1, text + size);
    cuts[0] = text;
    for (std::size_t k = 1; k < threads; ++k) {
        const char* from = std::max<const char*>(cuts[k - 1], text + size / threads * k);
        const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(text + size - from));
        cuts[k] = lf ? static_cast<const char*>(lf) + 1 : text + size;
    }
    std::vector<std::size_t> lines(threads + 1, 0);
    run_parts(threads, [&](std::size_t k) {
        lines[k + 1] = static_cast<std::size_t>(std::count(cuts[k], cuts[k + 1], '\n'));
    });
    for (std::size_t k = 0; k < threads; ++k)
        lines[k + 1] += lines[k];
    const std::size_t n = lines[threads];
    if (read != n)
        std::fprintf(stderr, "the readings disagree on the count\n");
    double* values = fftw_alloc_real(n);
    run_parts(threads, [&](std::size_t k) {
        double* out = values + lines[k];
        for (const char* p = cuts[k]; p < cuts[k + 1]; ++out) {
            const char* lf = static_cast<const char*>(
                std::memchr(p, '\n', static_cast<std::size_t>(cuts[k + 1] - p)));
            std::from_chars(p, lf, *out);
            p = lf + 1;
        }
    });
    std::free(text);
    times.parse = seconds_since(start);

    fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
    fftw_plan_with_nthreads(static_cast<int>(threads));
    const fftw_plan plan =
        fftw_plan_dft_r2c_1d(static_cast<int>(n), values, spectrum, FFTW_ESTIMATE);
    start = Clock::now();
    fftw_execute(plan);
    times.transform = seconds_since(start);
    fftw_destroy_plan(plan);
    fftw_free(spectrum);

    // The two transforms of 2n points that the sums of every lag need.
    double* padded = fftw_alloc_real(2 * n);
    fftw_complex* padded_transform = fftw_alloc_complex(n + 1);
    const fftw_plan forward =
        fftw_plan_dft_r2c_1d(static_cast<int>(2 * n), padded, padded_transform, FFTW_ESTIMATE);
    const fftw_plan backward =
        fftw_plan_dft_c2r_1d(static_cast<int>(2 * n), padded_transform, padded, FFTW_ESTIMATE);
    std::copy(values, values + n, padded);
    std::fill(padded + n, padded + 2 * n, 0.0);
    start = Clock::now();
    fftw_execute(forward);
    fftw_execute(backward);
    times.lag_transforms = seconds_since(start);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(padded_transform);
    fftw_free(padded);
    fftw_free(values);
    times.sum = times.parse + times.transform;
    times.lag_sum = times.parse + times.lag_transforms;
    return times;
}

// The phases of a load, each on its own, as load_current_series and the common refresh run them.
struct PhaseTimes {
    double read = 0;
    double arrays = 0;
    double statistics = 0;
    double spectrum = 0; // autocorrelation, spectrum and ranking
    double ranking = 0;  // the ranking again, by itself
    double pyramid = 0;
    double bounds = 0;
};

PhaseTimes measure_phases(const std::string& name)
{
    PhaseTimes times;
    auto start = Clock::now();
    SeriesFileContents contents = load_series_file(name, nullptr);
    times.read = seconds_since(start);
    CurrentSeries series;
    start = Clock::now();
    if (!series.replace(std::move(contents.values)))
        return times;
    times.arrays = seconds_since(start);
    start = Clock::now();
    const SeriesStatistics statistics = compute_statistics(series.values().data(), series.size());
    times.statistics = seconds_since(start);
    start = Clock::now();
    series.analyse();
    times.spectrum = seconds_since(start) - times.statistics;
    std::vector<int> waves(series.wave_indices().size());
    start = Clock::now();
    rank_waves(series.spectrum().data(), waves.data(), series.spectrum_points());
    times.ranking = seconds_since(start);
    if (!std::equal(waves.begin(), waves.end(), series.wave_indices().begin()) ||
        statistics.mean != series.statistics().mean)
        std::fprintf(stderr, "the phases disagree with the analysis\n");
    start = Clock::now();
    series.line_pyramid();
    times.pyramid = seconds_since(start);
    start = Clock::now();
    double lo = 0, hi = 0;
    plotted_bounds(series.values(), series.size(), lo, hi);
    times.bounds = seconds_since(start);
    return times;
}

// Counts the graph area's paint events.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The selection list's entry 0 made current as `select` does it: the notification sent
// directly, then the events that follow.
double measure_batch_load()
{
    QListWidget* list = workspace.selection_list;
    {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(0);
    }
    const auto start = Clock::now();
    handle_command(make_command_word(cmd_selection_list, code_selection_change), list);
    const double seconds = seconds_since(start);
    QApplication::processEvents();
    return seconds;
}

// A mouse click on the entry, with none selected before, until the graph area has been painted.
double measure_click(PaintCounter& counter)
{
    QListWidget* list = workspace.selection_list;
    {
        const QSignalBlocker quiet(list);
        list->clearSelection();
        list->setCurrentRow(-1);
    }
    QApplication::processEvents();
    const QPoint place = list->visualItemRect(list->item(0)).center();
    const int paints = counter.paints;
    const auto start = Clock::now();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
    while (counter.paints == paints && seconds_since(start) < 60)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return seconds_since(start);
}

void release_series()
{
    workspace.series.clear();
}

bool run_length(std::size_t n, const QTemporaryDir& folder, PaintCounter& counter)
{
    const std::string file = "LOAD.DAT";
    const std::string path = folder.filePath(QString::fromStdString(file)).toStdString();
    if (!write_generated_file(path, n)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    refresh_file_list();
    clear_list(workspace.selection_list);
    for (int row = 0; row < workspace.file_list->count(); ++row)
        if (entry_name(workspace.file_list, row) == file)
            workspace.file_list->setCurrentRow(row);
    handle_command(make_command_word(cmd_file_list, code_double_click), workspace.file_list);
    if (workspace.selection_list->count() != 1) {
        std::fprintf(stderr, "%s is not in the selection list\n", file.c_str());
        return false;
    }
    // The file in the page cache, as a file just written or read before is.
    load_series_file(path, nullptr);

    const int repeats = n > 20'000'000 ? 2 : 4;
    LimitTimes limit;
    limit.sum = 1e300;
    limit.lag_sum = 1e300;
    PhaseTimes phases;
    double phase_total = 1e300;
    double batch = 1e300;
    double click = 1e300;
    for (int r = 0; r < repeats; ++r) {
        release_series();
        const LimitTimes l = measure_limit(path);
        if (l.sum < limit.sum) {
            const double lag_sum = limit.lag_sum, lag_transforms = limit.lag_transforms;
            limit = l;
            if (r > 0 && lag_sum < l.lag_sum) {
                limit.lag_sum = lag_sum;
                limit.lag_transforms = lag_transforms;
            }
        } else if (l.lag_sum < limit.lag_sum) {
            limit.lag_sum = l.lag_sum;
            limit.lag_transforms = l.lag_transforms;
        }
        const PhaseTimes p = measure_phases(path);
        const double total = p.read + p.arrays + p.statistics + p.spectrum + p.pyramid + p.bounds;
        if (total < phase_total) {
            phase_total = total;
            phases = p;
        }
        batch = std::min(batch, measure_batch_load());
        release_series();
        click = std::min(click, measure_click(counter));
    }
    release_series();
    clear_list(workspace.selection_list);
    std::remove(path.c_str());

    std::printf("%zu values, %zu threads for reading and transforms, best of %d\n", n,
                program_threads(), repeats);
    std::printf("  limit %.3f s: parse %.3f s + transform %.3f s (the program's own reading "
                "%.3f s)\n",
                limit.sum, limit.parse, limit.transform, limit.program_reading);
    std::printf("  phases %.3f s: read %.3f, arrays %.3f, statistics %.3f, autocorrelation "
                "spectrum ranking %.3f (ranking alone %.3f), pyramid %.3f, bounds %.3f\n",
                phase_total, phases.read, phases.arrays, phases.statistics, phases.spectrum,
                phases.ranking, phases.pyramid, phases.bounds);
    std::printf("  limit of the lags %.3f s: parse + transforms of 2n points, forward and "
                "back, %.3f s\n",
                limit.lag_sum, limit.lag_transforms);
    std::printf("  batch load %.3f s = %.2f x the limit, %.2f x the limit of the lags\n", batch,
                batch / limit.sum, batch / limit.lag_sum);
    std::printf("  click to chart %.3f s = %.2f x the batch load, %.2f x the limit\n", click,
                click / batch, click / limit.sum);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> lengths{10'000'000};
    if (argc > 1)
        lengths = {static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10))};
    else if (const char* large = std::getenv("QUILMOR_BENCH_LARGE"); large && *large == '1')
        lengths.push_back(100'000'000);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || chdir(folder.path().toLocal8Bit().constData()) != 0)
        return 1;
    fftw_init_threads();
    ScriptedUserDialogs dialogs;
    install_user_dialogs(&dialogs);
    MainWindow window(folder.filePath("Quilmor.ini").toStdString());
    window.stop_about_timer();
    window.show();
    QApplication::processEvents();
    PaintCounter counter;
    workspace.graph_area->installEventFilter(&counter);
    bool ok = true;
    for (const std::size_t n : lengths)
        ok = ok && n > 0 && run_length(n, folder, counter);
    workspace.graph_area->removeEventFilter(&counter);
    install_user_dialogs(nullptr);
    return ok && dialogs.messages.empty() ? 0 : 1;
}
