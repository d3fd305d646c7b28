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
        const int n = workspace.series_count;
        if (n <= 2 || s < 0 || workspace.series_values.size() < static_cast<std::size_t>(n))
            return false;
        return make_correlogram_data(workspace.series_values, n, label_bytes(s), data);
    }
    if (s <= 0)
        return false;
    const std::string x_file = entry_name(workspace.selection_list, 0);
    const std::string y_file = entry_name(workspace.selection_list, s);
    SeriesWarningBoxes warnings;
    const int x_count = count_series_file(x_file, &warnings);
    const int y_count = count_series_file(y_file, &warnings);
    const int n = std::min(x_count, y_count);
    if (n <= 0 || !memory_available_for(2 * static_cast<std::size_t>(n) * sizeof(double)))
        return false;
    try {
        data.x.assign(static_cast<std::size_t>(n), 0.0);
        data.y.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    read_series_file(x_file, data.x.data(), n);
    read_series_file(y_file, data.y.data(), n);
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
    remember_pair_chart(data, lagged, cross);
    draw_pair_chart(workspace.graph_area->surface(), workspace_chart_settings(),
                    workspace.rotation_index, data, lagged, cross);
    workspace.chart_shown = 1;
    workspace.graph_area->show_image();
}

} // namespace quilmor
