// Gathering the two sequences of the pair charts.
#include "view/pair_view.h"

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
#include <new>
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

} // namespace

bool gather_pair_chart_data(bool lagged, PairChartData& data)
{
    if (workspace.selection_list == nullptr)
        return false;
    const int s = selected_entry(workspace.selection_list);
    if (lagged) {
        const int n = workspace.series.size();
        if (n <= 2 || s < 0)
            return false;
        return make_correlogram_data(workspace.series.values(), n, label_bytes(s), data);
    }
    if (s <= 0)
        return false;
    const std::string x_file = entry_name(workspace.selection_list, 0);
    const std::string y_file = entry_name(workspace.selection_list, s);
    // Each file is counted and read in one pass, so a file that cannot be read (or has become
    // unreadable) shows its warning and no chart is drawn, rather than values read as zeros.
    // The two are read at the same time; X's warning is shown before Y's.
    SeriesWarningBoxes warnings;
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

void draw_pair_chart_view(bool lagged, bool cross)
{
    if (workspace.graph_area == nullptr)
        return;
    PairChartData data;
    if (!gather_pair_chart_data(lagged && !cross, data))
        return;
    const PairChartData& kept = remember_pair_chart(std::move(data), lagged, cross);
    const ChartSettings settings = workspace_chart_settings();
    note_shown_colours(settings);
    draw_pair_chart(workspace.graph_area->surface(), settings, workspace.rotation_index, kept,
                    lagged, cross,
                    lagged && !cross ? &workspace.series.correlogram_trace() : nullptr);
    workspace.chart_shown = 1;
    workspace.graph_area->show_image();
}

} // namespace quilmor
