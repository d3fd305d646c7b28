// The histogram, pair chart and radial chart commands: set the view mode, clear the graph area,
// draw with the Workspace's settings (the palette rotation advances, as for every command).
#include "commands/chart_commands.h"

#include "charts/line_chart.h"
#include "view/graph_area.h"
#include "view/pair_view.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

namespace quilmor {

namespace {

bool series_present()
{
    return !workspace.series.empty() && workspace.graph_area != nullptr;
}

void show_pair_chart(ViewMode mode, bool lagged, bool cross)
{
    workspace.view_mode = mode;
    clear_graph_area();
    draw_pair_chart_view(lagged, cross);
}

} // namespace

void show_histogram()
{
    if (!series_present())
        return;
    clear_graph_area();
    draw_workspace_chart(workspace.series.values(), 13, true, histogram_title);
    workspace.view_mode = ViewMode::histogram;
}

void show_xy_chart()
{
    show_pair_chart(ViewMode::xy_chart, false, false);
}

void show_correlogram()
{
    show_pair_chart(ViewMode::correlogram, true, false);
}

void show_cross_correlation()
{
    show_pair_chart(ViewMode::cross_correlation, false, true);
}

void show_radial_chart()
{
    if (!series_present())
        return;
    clear_graph_area();
    draw_radial_view();
    workspace.view_mode = ViewMode::radial_chart;
}

} // namespace quilmor
