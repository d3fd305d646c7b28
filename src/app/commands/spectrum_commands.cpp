// The chart commands of the autocorrelation and the spectrum: they only read the arrays that the
// load or the last transformation filled, and draw them as the repaint does.
#include "commands/spectrum_commands.h"

#include "view/repaint.h"
#include "workspace/workspace.h"

namespace quilmor {

void show_autocorrelation_chart()
{
    const int n = workspace.series.size();
    if (n < 2)
        return;
    workspace.view_mode = ViewMode::autocorrelation;
    clear_graph_area();
    draw_autocorrelation_view();
}

void show_partial_autocorrelation_chart()
{
    const int n = workspace.series.size();
    if (n < 2)
        return;
    workspace.view_mode = ViewMode::partial_autocorrelation;
    clear_graph_area();
    draw_partial_autocorrelation_view();
}

void show_spectrum_chart()
{
    const int n = workspace.series.size();
    if (n < 2)
        return;
    workspace.view_mode = ViewMode::spectrum;
    clear_graph_area();
    draw_spectrum_view();
}

} // namespace quilmor
