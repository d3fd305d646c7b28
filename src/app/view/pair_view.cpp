// Gathering the two sequences of the pair charts, and keeping them while their source holds; the
// window's readings on a thread of their own, their results handed back to its thread.
#include "view/pair_view.h"

#include "files/file_identity.h"
#include "files/series_file.h"
#include "threads/run_parts.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/load_series.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QListWidget>
#include <QMetaObject>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace quilmor {

namespace {

QString entry_text(int index)
{
    return workspace.selection_list->item(index)->text();
}

std::string label_bytes(int index)
{
    return entry_text(index).toUtf8().toStdString();
}

// What a drawing of a pair chart is made from: the view, and the two files with their
// identities before they are read and the labels, or the current series' revision with the
// label's name.
struct PairRequest {
    bool lagged = false; // the correlogram
    bool cross = false;
    std::string x_file;
    std::string y_file;
    FileIdentity x_identity;
    FileIdentity y_identity;
    std::string x_label;
    std::string y_label;
    std::uint64_t revision = 0;

    bool operator==(const PairRequest&) const = default;

    ViewMode mode() const
    {
        return cross ? ViewMode::cross_correlation
                     : (lagged ? ViewMode::correlogram : ViewMode::xy_chart);
    }
};

// One file of a pair as it was read: its name and identity, the warnings its reading gave and
// how many values it held (its values are the data's, cut to the shorter count).
struct KeptFile {
    std::string name;
    FileIdentity identity;
    KeptWarnings warnings;
    std::size_t count = 0;
};

// The request the kept data (remember_pair_chart) was made for.
struct PairSource {
    bool valid = false;
    PairRequest request;
    KeptFile x;
    KeptFile y;
};

// A reading of a pair chart's data, on any thread: the data, and with `prepared` what its
// drawing at one size computes from it (the square plot's trace, the coefficients).
struct PairReading {
    PairRequest request;
    KeptFile x;
    KeptFile y;
    bool x_kept = false; // data.x holds X's values already
    bool y_kept = false;
    bool read = false;
    PairChartData data;
    bool prepare = false;
    SurfaceMetrics metrics;
    ChartSettings settings;
    bool prepared = false;
    CorrelogramTrace trace;
    CrossCorrelations coefficients;
};

struct PairState {
    PairSource source;
    bool background = false;
    BackgroundWork<PairReading> work;
    // The window's drawing that waits for a reading, and how it draws.
    std::optional<PairRequest> wanted;
    PairDrawing drawing = PairDrawing::repaint;
    // A reading done in the background for the drawing it then runs.
    std::optional<PairReading> ready;
};

PairState& pair_state()
{
    static PairState state;
    return state;
}

// The request of a drawing of the pair chart now; none when there is nothing to draw.
std::optional<PairRequest> current_request(bool lagged, bool cross)
{
    if (workspace.selection_list == nullptr)
        return std::nullopt;
    const int s = selected_entry(workspace.selection_list);
    PairRequest request;
    request.cross = cross;
    request.lagged = lagged && !cross;
    if (request.lagged) {
        if (workspace.series.size() <= 2 || s < 0)
            return std::nullopt;
        request.y_label = label_bytes(s);
        request.revision = workspace.series.revision();
        return request;
    }
    if (s <= 0)
        return std::nullopt;
    request.x_file = entry_name(workspace.selection_list, 0);
    request.y_file = entry_name(workspace.selection_list, s);
    // The identities are taken before the files are read: a file written while it is read then
    // has another by the next drawing, and is read again.
    request.x_identity = file_identity(request.x_file);
    request.y_identity = file_identity(request.y_file);
    request.x_label = label_bytes(0);
    request.y_label = label_bytes(s);
    return request;
}

// Whether the kept data is that of `request`'s source (the XY chart and the cross-correlation
// share theirs).
bool source_holds(const PairSource& source, const PairRequest& request)
{
    if (!source.valid || source.request.lagged != request.lagged)
        return false;
    const PairRequest& kept = source.request;
    if (request.lagged)
        return kept.revision == request.revision && kept.y_label == request.y_label;
    return kept.x_file == request.x_file && kept.y_file == request.y_file &&
           unchanged_file(kept.x_identity, request.x_identity) &&
           unchanged_file(kept.y_identity, request.y_identity) && kept.x_label == request.x_label &&
           kept.y_label == request.y_label;
}

// Whether a file of the kept source is the one `name` with identity `now`, its values whole.
bool file_kept(const PairSource& source, const KeptFile& file, std::size_t values,
               const std::string& name, const FileIdentity& now)
{
    return source.valid && !source.request.lagged && file.name == name &&
           unchanged_file(file.identity, now) && values == file.count;
}

// A reading of `request`, with the kept data's storage and the values of a file that has not
// changed taken over from it: the old data is given up.
PairReading begin_reading(const PairRequest& request)
{
    PairState& state = pair_state();
    const PairSource source = std::exchange(state.source, PairSource{});
    PairReading reading;
    reading.request = request;
    PairChartData old = forget_pair_chart();
    if (request.lagged) {
        // The sequences are the series' own, copied here (the series is the window thread's):
        // into the old storage when it fits.
        reading.data.x = std::move(old.x);
        reading.data.y = std::move(old.y);
        reading.read = make_correlogram_data(workspace.series.values(), workspace.series.size(),
                                             request.y_label, reading.data);
        if (reading.read)
            reading.trace.follow(workspace.series.values(), workspace.series.size(),
                                 workspace.series.statistics());
        return reading;
    }
    reading.x.name = request.x_file;
    reading.y.name = request.y_file;
    reading.x.identity = request.x_identity;
    reading.y.identity = request.y_identity;
    if (file_kept(source, source.x, old.x.size(), request.x_file, request.x_identity)) {
        reading.x = source.x;
        reading.data.x = std::move(old.x);
        reading.x_kept = true;
    }
    if (file_kept(source, source.y, old.y.size(), request.y_file, request.y_identity)) {
        reading.y = source.y;
        reading.data.y = std::move(old.y);
        reading.y_kept = true;
    }
    return reading;
}

// The warnings of a pair's two files told, X's before Y's.
void report_warnings(const KeptFile& x, const KeptFile& y)
{
    SeriesWarningBoxes boxes;
    x.warnings.report(&boxes);
    y.warnings.report(&boxes);
}

// Reads one file of a pair into `values`, its warnings kept.
void load_file(KeptFile& file, std::vector<double>& values)
{
    file.warnings = KeptWarnings{};
    SeriesFileContents contents = load_series_file(file.name, &file.warnings);
    file.count = contents.values.size();
    values = std::move(contents.values);
}

// The files of a reading that are not kept read (each counted and read in one pass, so a file
// that cannot be read shows its warning and no chart is drawn, rather than values read as
// zeros), and with `prepare` what the drawing computes from them; on any thread.
void complete_reading(PairReading& r)
{
    if (!r.request.lagged) {
        r.read = false;
        try {
            if (!r.x_kept && !r.y_kept) {
                // The two at the same time; when both at once do not fit, one after the other.
                try {
                    run_parts(2, [&](std::size_t k) {
                        if (k == 0)
                            load_file(r.x, r.data.x);
                        else
                            load_file(r.y, r.data.y);
                    });
                } catch (const std::bad_alloc&) {
                    r.data.x = {};
                    r.data.y = {};
                    load_file(r.x, r.data.x);
                    load_file(r.y, r.data.y);
                }
            } else if (!r.x_kept) {
                load_file(r.x, r.data.x);
            } else if (!r.y_kept) {
                load_file(r.y, r.data.y);
            }
        } catch (const std::bad_alloc&) {
            r.data = PairChartData{};
            return;
        }
        const std::size_t n = std::min(r.data.x.size(), r.data.y.size());
        if (n == 0) {
            r.data = PairChartData{};
            return;
        }
        r.data.x.resize(n);
        r.data.y.resize(n);
        r.data.x_label = r.request.x_label;
        r.data.y_label = r.request.y_label;
        r.read = true;
    }
    if (r.read && r.prepare) {
        try {
            prepare_pair_chart(r.metrics, r.settings, r.data, r.request.lagged, r.request.cross,
                               r.trace, r.coefficients);
            r.prepared = true;
        } catch (const std::bad_alloc&) {
            // The drawing computes them itself.
        }
    }
}

// The reading's data kept as the chart's (its warnings told first), and what it prepared
// handed to the drawing; null when there is nothing to draw.
const PairChartData* take_reading(PairReading&& r)
{
    PairState& state = pair_state();
    report_warnings(r.x, r.y);
    state.source = PairSource{};
    if (!r.read)
        return nullptr;
    const bool lagged = r.request.lagged;
    const bool cross = r.request.cross;
    state.source.request = r.request;
    state.source.x = std::move(r.x);
    state.source.y = std::move(r.y);
    state.source.valid = true;
    const PairChartData& data = remember_pair_chart(std::move(r.data), lagged, cross);
    if (r.prepared) {
        if (cross)
            remember_cross_correlations(std::move(r.coefficients));
        else if (lagged)
            workspace.series.correlogram_trace() = std::move(r.trace);
        else
            remembered_pair_trace() = std::move(r.trace);
    }
    if (!cross)
        start_square_readout();
    return &data;
}

// On the window thread, once the reading in the background has ended (or after waiting for it,
// with `wait`): its result made ready for the drawing that waits for it, which then runs again;
// dropped when no drawing waits for it (a newer one then runs, and starts its own reading).
void finish_reading(bool wait)
{
    PairState& state = pair_state();
    if (!state.work.started() || (!wait && !state.work.ended()))
        return;
    std::optional<PairReading> reading;
    bool failed = false;
    try {
        reading = state.work.take();
    } catch (const std::exception&) {
        failed = true;
    }
    const std::optional<PairRequest> wanted = std::exchange(state.wanted, std::nullopt);
    if (!wanted || workspace.graph_area == nullptr || workspace.view_mode != wanted->mode())
        return;
    if (reading && reading->request == *wanted)
        state.ready = std::move(reading);
    // A reading that failed otherwise than for memory would fail again in the background: the
    // drawing reads at once, and its failure reaches the window as a drawing's does.
    struct Restore {
        bool& background;
        bool was;
        ~Restore() { background = was; }
    } restore{state.background, state.background};
    state.background = state.background && !failed;
    const PairRequest& request = *wanted;
    if (state.drawing == PairDrawing::repaint) {
        redraw_graph_area();
    } else {
        clear_graph_area();
        draw_pair_chart_view(request.lagged, request.cross);
    }
    state.ready.reset();
}

// Below these, a reading (and the drawing's pass over the values) takes a few milliseconds: it
// is done at once, and the chart drawn without a frame of waiting.
constexpr std::int64_t background_bytes_from = std::int64_t{1} << 20;
constexpr int background_values_from = 1 << 17;

// Whether the request's files (the series, for the correlogram) are small enough to be read at
// once. A file that cannot be looked at counts for nothing: its warning comes at once.
bool quickly_read(const PairRequest& request)
{
    if (request.lagged)
        return workspace.series.size() < background_values_from;
    return request.x_identity.size + request.y_identity.size < background_bytes_from;
}

void start_reading(const PairRequest& request)
{
    PairState& state = pair_state();
    PairReading reading = begin_reading(request);
    reading.prepare = true;
    reading.metrics = surface_metrics(workspace.graph_area->surface());
    reading.settings = workspace_chart_settings();
    reading.settings.calendar = nullptr;
    // The news of its end reaches the window thread as a queued call on the graph area, which
    // waits for the reading before it goes (stop_pair_reading).
    GraphArea* area = workspace.graph_area;
    state.work.start(
        [reading = std::move(reading)]() mutable {
            complete_reading(reading);
            return std::move(reading);
        },
        [area] {
            QMetaObject::invokeMethod(
                area, [] { finish_reading(false); }, Qt::QueuedConnection);
        });
}

} // namespace

const PairChartData* pair_chart_data(bool lagged, bool cross)
{
    PairState& state = pair_state();
    const std::optional<PairRequest> request = current_request(lagged, cross);
    if (!request)
        return nullptr;
    if (state.ready && state.ready->request == *request) {
        PairReading reading = std::move(*state.ready);
        state.ready.reset();
        return take_reading(std::move(reading));
    }
    if (source_holds(state.source, *request)) {
        report_warnings(state.source.x, state.source.y);
        return &redraw_remembered_pair_chart(request->lagged, cross);
    }
    PairReading reading = begin_reading(*request);
    complete_reading(reading);
    return take_reading(std::move(reading));
}

void set_pair_readings_in_background(bool on)
{
    pair_state().background = on;
}

bool pair_readings_in_background()
{
    return pair_state().background;
}

bool pair_chart_ready(bool lagged, bool cross, PairDrawing how)
{
    PairState& state = pair_state();
    if (!state.background || workspace.graph_area == nullptr)
        return true;
    const std::optional<PairRequest> request = current_request(lagged, cross);
    if (!request || source_holds(state.source, *request) ||
        (state.ready && state.ready->request == *request) || quickly_read(*request))
        return true;
    state.wanted = request;
    state.drawing = how;
    // One reading at a time: one for another request is dropped when it ends, and this one
    // starts then.
    if (!state.work.started())
        start_reading(*request);
    return false;
}

bool pair_reading_pending()
{
    return pair_state().work.started();
}

void drop_pair_reading_request()
{
    pair_state().wanted.reset();
}

void finish_pair_reading_now()
{
    // A reading overtaken by a newer request starts that one's when it ends: it is waited for
    // too.
    while (pair_state().work.started())
        finish_reading(true);
}

void stop_pair_reading()
{
    PairState& state = pair_state();
    state.work.wait();
    state.wanted.reset();
    state.ready.reset();
}

void draw_pair_chart_view(bool lagged, bool cross)
{
    if (workspace.graph_area == nullptr)
        return;
    if (!pair_chart_ready(lagged, cross, PairDrawing::command))
        return;
    const PairChartData* data = pair_chart_data(lagged, cross);
    if (data == nullptr)
        return;
    const bool correlogram = lagged && !cross;
    const ChartSettings settings = workspace_chart_settings();
    note_shown_colours(settings);
    draw_pair_chart(workspace.graph_area->surface(), settings, workspace.rotation_index, *data,
                    lagged, cross,
                    correlogram ? &workspace.series.correlogram_trace() : &remembered_pair_trace(),
                    cross ? &remembered_cross_correlations() : nullptr);
    workspace.chart_shown = 1;
    workspace.graph_area->show_image();
}

} // namespace quilmor
