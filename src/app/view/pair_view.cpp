// Gathering the two sequences of the pair charts, and keeping them while their source holds.
#include "view/pair_view.h"

#include "files/file_identity.h"
#include "files/series_file.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/load_series.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QListWidget>

#include <algorithm>
#include <cstdint>
#include <new>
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

// Where the data remember_pair_chart keeps was gathered from: the two files with their
// identities before they were read and the warnings their reading gave, or the current series'
// revision with the label's name.
struct PairSource {
    bool valid = false;
    bool lagged = false;
    std::string x_file;
    std::string y_file;
    FileIdentity x_identity;
    FileIdentity y_identity;
    std::string x_label;
    std::string y_label;
    KeptWarnings warnings;
    std::uint64_t revision = 0;
    std::string name;
};

PairSource& pair_source()
{
    static PairSource source;
    return source;
}

// The XY chart's and cross-correlation's files read into `data`, their warnings kept in
// `warnings`; false when there is nothing to draw.
bool read_pair_files(const std::string& x_file, const std::string& y_file, int s,
                     PairChartData& data, KeptWarnings& warnings)
{
    // Each file is counted and read in one pass, so a file that cannot be read (or has become
    // unreadable) shows its warning and no chart is drawn, rather than values read as zeros.
    // The two are read at the same time; X's warning is shown before Y's.
    try {
        SeriesFilePair files = load_series_file_pair(x_file, y_file, &warnings);
        data.x = std::move(files.first.values);
        data.y = std::move(files.second.values);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::size_t n = std::min(data.x.size(), data.y.size());
    if (n == 0)
        return false;
    data.x.resize(n);
    data.y.resize(n);
    data.x_label = label_bytes(0);
    data.y_label = label_bytes(s);
    return true;
}

} // namespace

const PairChartData* pair_chart_data(bool lagged, bool cross)
{
    PairSource& source = pair_source();
    if (workspace.selection_list == nullptr)
        return nullptr;
    const int s = selected_entry(workspace.selection_list);
    lagged = lagged && !cross;
    if (lagged) {
        const int n = workspace.series.size();
        if (n <= 2 || s < 0)
            return nullptr;
        const std::string name = label_bytes(s);
        if (source.valid && source.lagged && source.revision == workspace.series.revision() &&
            source.name == name)
            return &redraw_remembered_pair_chart(lagged, cross);
        source.valid = false;
        PairChartData data;
        if (!make_correlogram_data(workspace.series.values(), n, name, data))
            return nullptr;
        source.lagged = true;
        source.revision = workspace.series.revision();
        source.name = name;
        source.valid = true;
        return &remember_pair_chart(std::move(data), lagged, cross);
    }
    if (s <= 0)
        return nullptr;
    const std::string x_file = entry_name(workspace.selection_list, 0);
    const std::string y_file = entry_name(workspace.selection_list, s);
    // The identities are taken before the files are read: a file written while it is read then
    // has another by the next drawing, and is read again.
    const FileIdentity x_identity = file_identity(x_file);
    const FileIdentity y_identity = file_identity(y_file);
    SeriesWarningBoxes boxes;
    if (source.valid && !source.lagged && source.x_file == x_file && source.y_file == y_file &&
        unchanged_file(source.x_identity, x_identity) &&
        unchanged_file(source.y_identity, y_identity) && source.x_label == label_bytes(0) &&
        source.y_label == label_bytes(s)) {
        source.warnings.report(&boxes);
        return &redraw_remembered_pair_chart(lagged, cross);
    }
    source = PairSource{};
    PairChartData data;
    const bool read = read_pair_files(x_file, y_file, s, data, source.warnings);
    source.warnings.report(&boxes);
    if (!read)
        return nullptr;
    source.x_file = x_file;
    source.y_file = y_file;
    source.x_identity = x_identity;
    source.y_identity = y_identity;
    source.x_label = data.x_label;
    source.y_label = data.y_label;
    source.valid = true;
    return &remember_pair_chart(std::move(data), lagged, cross);
}

void draw_pair_chart_view(bool lagged, bool cross)
{
    if (workspace.graph_area == nullptr)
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
