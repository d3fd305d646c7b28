// The chart commands of the autocorrelation and the spectrum: they only read the arrays that the
// load or the last transformation filled, and draw them as the repaint does.
#include "analysis/spectrum_commands.h"

#include "charts/line_chart.h"
#include "core/repaint.h"
#include "core/workspace.h"

#include <algorithm>

namespace quilmor {

namespace {

constexpr int autocorrelation_lags_shown = 40;

} // namespace

void show_autocorrelation_chart()
{
    const int n = workspace.series_count;
    if (n < 2)
        return;
    workspace.view_mode = ViewMode::Autocorrelation;
    clear_graph_area();
    const int lags = std::min(n, autocorrelation_lags_shown);
    if (workspace.autocorrelation.size() >= static_cast<std::size_t>(lags))
        draw_workspace_chart(workspace.autocorrelation, lags, true, autocorrelation_title);
}

void show_spectrum_chart()
{
    const int n = workspace.series_count;
    if (n < 2)
        return;
    workspace.view_mode = ViewMode::Spectrum;
    clear_graph_area();
    if (workspace.spectrum.size() >= static_cast<std::size_t>(n / 2))
        draw_workspace_chart(workspace.spectrum, n / 2, true, spectrum_title);
}

} // namespace quilmor
