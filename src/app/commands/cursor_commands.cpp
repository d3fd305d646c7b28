// The cursor commands over the graph area's pixels and the Workspace's cursor index and saved
// pixels; the marker geometry and drawing are cursor_overlay's.
#include "commands/cursor_commands.h"

#include "charts/chart_scales.h"
#include "charts/cursor_overlay.h"
#include "charts/primitives.h"
#include "dialogs/prompt_dialog.h"
#include "files/c_format.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <charconv>

namespace quilmor {

namespace {

bool cursor_allowed()
{
    return workspace.graph_area != nullptr && !workspace.series.empty() &&
           workspace.view_mode == ViewMode::line_chart;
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
    // The cursor moves within the range the line chart shows, on its plot.
    const CursorPlace place = cursor_place();
    const ChartSettings settings = workspace_chart_settings();
    PlotViewport plot(workspace.graph_area->surface(), place.insets, chart_header_rows(settings));
    int relative = workspace.cursor_index - place.first;
    if (place.first != 0 && (relative < 0 || relative >= place.series.count)) {
        // A cursor outside the zoomed range comes to the range's nearer end (its marker, off
        // the chart, is not erased).
        relative = relative < 0 ? 0 : place.series.count - 1;
        jump_cursor(plot, settings, place.series, relative, relative + 1, workspace.saved_pixels);
    } else {
        step_cursor(plot, settings, place.series, relative, step, workspace.saved_pixels);
    }
    workspace.cursor_index = relative + place.first;
    show_whole_series_status(place, settings);
    workspace.graph_area->show_image();
}

void move_cursor_command()
{
    if (!cursor_allowed())
        return;
    CursorPlace place = cursor_place();
    ChartSettings settings = workspace_chart_settings();
    {
        PlotViewport plot(workspace.graph_area->surface(), place.insets,
                          chart_header_rows(settings));
        int relative = workspace.cursor_index - place.first;
        erase_cursor(plot, settings, place.series, relative, workspace.saved_pixels);
        workspace.cursor_index = relative + place.first;
    }
    workspace.graph_area->show_image();

    const int number =
        leading_integer(ask_value("Indice posizione", c_format("%i", workspace.cursor_index + 1)));

    // Repaints run in the prompt's nested loop; the jump reads the Workspace afresh.
    if (!cursor_allowed())
        return;
    place = cursor_place();
    settings = workspace_chart_settings();
    PlotViewport plot(workspace.graph_area->surface(), place.insets, chart_header_rows(settings));
    int relative = workspace.cursor_index - place.first;
    if (jump_cursor(plot, settings, place.series, relative, number - place.first,
                    workspace.saved_pixels)) {
        workspace.cursor_index = relative + place.first;
        show_whole_series_status(place, settings);
    }
    workspace.graph_area->show_image();
}

} // namespace quilmor
