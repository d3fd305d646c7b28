// The cursor commands over the graph area's pixels and the Workspace's cursor index and saved
// pixels; the marker geometry and drawing are cursor_overlay's.
#include "commands/cursor_commands.h"

#include "charts/cursor_overlay.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "workspace/workspace.h"
#include "files/c_format.h"
#include "dialogs/prompt_dialog.h"

#include <charconv>

namespace quilmor {

namespace {

bool cursor_allowed()
{
    return workspace.graph_area != nullptr && workspace.series_count > 0 &&
           workspace.view_mode == ViewMode::LineChart;
}

CursorSeries workspace_cursor_series()
{
    return {workspace.series_values, workspace.series_count, workspace.statistics};
}

} // namespace

int leading_integer(std::string_view answer)
{
    std::size_t at = 0;
    while (at < answer.size() && (answer[at] == ' ' || answer[at] == '\t'))
        ++at;
    if (at < answer.size() && answer[at] == '+')
        ++at;
    int value = 0;
    const auto [end, error] =
        std::from_chars(answer.data() + at, answer.data() + answer.size(), value);
    (void)end;
    return error == std::errc{} ? value : 0;
}

void step_cursor_command(int step)
{
    if (!cursor_allowed())
        return;
    step_cursor(workspace.graph_area->surface(), workspace_chart_settings(),
                workspace_cursor_series(), workspace.cursor_index, step, workspace.saved_pixels);
    workspace.graph_area->show_image();
}

void move_cursor_command()
{
    if (!cursor_allowed())
        return;
    const CursorSeries series = workspace_cursor_series();
    const ChartSettings settings = workspace_chart_settings();
    erase_cursor(workspace.graph_area->surface(), settings, series, workspace.cursor_index,
                 workspace.saved_pixels);
    workspace.graph_area->show_image();

    const int number =
        leading_integer(ask_value("Indice posizione", c_format("%i", workspace.cursor_index + 1)));

    // Repaints run in the prompt's nested loop; the jump reads the Workspace afresh.
    if (!cursor_allowed())
        return;
    jump_cursor(workspace.graph_area->surface(), workspace_chart_settings(),
                workspace_cursor_series(), workspace.cursor_index, number, workspace.saved_pixels);
    workspace.graph_area->show_image();
}

} // namespace quilmor
