// The repaint of the graph area and the common refresh after a series change.
#include "view/repaint.h"

#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "charts/line_chart.h"
#include "charts/primitives.h"
#include "charts/radial_chart.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/pair_view.h"
#include "view/progress.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <span>

namespace quilmor {

namespace {

constexpr int autocorrelation_lags_shown = 40;

// Whether the current series has `entries` entries in `array`.
template <class Array> bool series_holds(const Array& array, int entries)
{
    return workspace.series_count > 0 && entries >= 0 &&
           array.size() >= static_cast<std::size_t>(entries);
}

} // namespace

ChartSettings workspace_chart_settings()
{
    ChartSettings settings;
    settings.background_colour = workspace.background_colour;
    settings.line_colour = workspace.line_colour;
    settings.text_colour = workspace.text_colour;
    settings.grid = workspace.grid_flag != 0;
    settings.rotate_colours = workspace.rotate_colours_flag != 0;
    settings.scales = workspace.axes_flag != 0;
    settings.line_height = workspace.line_height;
    settings.char_width = workspace.char_width;
    return settings;
}

void clear_graph_area()
{
    if (workspace.graph_area == nullptr)
        return;
    quilmor::clear_graph_area(workspace.graph_area->surface(), workspace.background_colour,
                              workspace.grid_flag != 0);
    workspace.graph_area->show_image();
}

void draw_workspace_chart(std::span<const double> values, int n, bool two_pass,
                          std::string_view title)
{
    if (workspace.graph_area == nullptr)
        return;
    draw_chart(workspace.graph_area->surface(), workspace_chart_settings(),
               workspace.rotation_index, values, n, two_pass, title, workspace.statistics,
               workspace.series_count, workspace.class_counts);
    workspace.graph_area->show_image();
}

void draw_autocorrelation_view()
{
    const int lags = std::min(workspace.series_count, autocorrelation_lags_shown);
    if (series_holds(workspace.autocorrelation, lags))
        draw_workspace_chart(workspace.autocorrelation, lags, true, autocorrelation_title);
}

void draw_spectrum_view()
{
    const int points = workspace.series_count / 2;
    if (series_holds(workspace.spectrum, points))
        draw_workspace_chart(workspace.spectrum, points, true, spectrum_title);
}

void draw_radial_view()
{
    const int n = workspace.series_count;
    if (workspace.graph_area == nullptr || !series_holds(workspace.series_values, n))
        return;
    draw_radial_chart(workspace.graph_area->surface(), workspace_chart_settings(),
                      workspace.rotation_index, workspace.series_values, n, workspace.radial_period,
                      workspace.statistics);
    workspace.graph_area->show_image();
}

void redraw_graph_area()
{
    if (workspace.graph_area == nullptr || workspace.main_window == nullptr)
        return;
    clear_graph_area();
    const std::uint8_t rotate = workspace.rotate_colours_flag;
    workspace.rotate_colours_flag = 0;
    const int n = workspace.series_count;
    switch (workspace.view_mode) {
    case ViewMode::LineChart:
        if (series_holds(workspace.series_values, n))
            draw_line_chart_view();
        break;
    case ViewMode::Autocorrelation:
        draw_autocorrelation_view();
        break;
    case ViewMode::Spectrum:
        draw_spectrum_view();
        break;
    case ViewMode::Histogram:
        if (series_holds(workspace.series_values, n))
            draw_histogram_view();
        break;
    case ViewMode::CrossCorrelation:
        draw_pair_chart_view(false, true);
        break;
    case ViewMode::Correlogram:
        draw_pair_chart_view(true, false);
        break;
    case ViewMode::XYChart:
        draw_pair_chart_view(false, false);
        break;
    case ViewMode::RadialChart:
        draw_radial_view();
        break;
    default:
        break;
    }
    workspace.rotate_colours_flag = rotate;
    workspace.graph_area->show_image();
}

void refresh_series_views()
{
    reset_line_zoom();
    const int n = workspace.series_count;
    if (n <= 0 || workspace.series_values.size() < static_cast<std::size_t>(n))
        return;
    workspace.statistics = compute_statistics(workspace.series_values.data(), n);
    ProgressIndicatorSink progress;
    const SpectrumLayout layout = compute_autocorrelation_spectrum(
        workspace.series_values.data(), workspace.statistics, workspace.autocorrelation.data(),
        workspace.spectrum.data(), workspace.wave_indices.data(), n, &progress);
    workspace.angular_step = layout.angular_step;
    workspace.spectrum_points = layout.point_count;
    restore_path_label();
    workspace.view_mode = ViewMode::LineChart;
    draw_workspace_chart(workspace.series_values, n, false, statistics_title);
}

void clear_graph_command()
{
    clear_graph_area();
    workspace.view_mode = ViewMode::None;
}

void graph_area_double_click()
{
    clear_graph_area();
}

} // namespace quilmor
