// The repaint of the graph area and the common refresh after a series change.
#include "view/repaint.h"

#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "charts/chart_scales.h"
#include "charts/line_chart.h"
#include "charts/overlay_chart.h"
#include "charts/plot_viewport.h"
#include "charts/primitives.h"
#include "charts/radial_chart.h"
#include "charts/range_chart.h"
#include "charts/smoothed_spectrum_chart.h"
#include "timeseries/partial_autocorrelation.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/pair_view.h"
#include "view/progress.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

namespace quilmor {

namespace {

// Counts entries from lag 0, so 40 of them end at lag 39. draw_view takes the smaller of this and
// the series length: 12 values give lags 0 to 11, 500 values give lags 0 to 39.
constexpr int autocorrelation_lags_shown = 40;

// Whether there is a series (of `count` values) and `array` holds `entries` entries.
bool series_holds(int count, std::span<const double> array, int entries)
{
    // A longer array passes too, since callers use only its first `entries` entries. draw_view
    // relies on this test before it takes the first n / 2 points of the spectrum, because
    // span::first requires that many to be there.
    return count > 0 && array.size() >= static_cast<std::size_t>(entries);
}

} // namespace

// The result is a snapshot: a caller may alter its copy for one drawing, as redraw_graph_area does
// with the rotation, without touching the Workspace. The calendar is the exception, being passed
// by address.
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
    settings.number_char_width = workspace.number_char_width;
    const std::optional<Calendar>& calendar = workspace.series.calendar();
    // Points at the value inside the series' own optional, so these settings must not be used
    // after the series' calendar is reset or replaced. The functions here make new settings for
    // each drawing and keep none.
    settings.calendar = calendar ? &*calendar : nullptr;
    return settings;
}

void note_shown_colours(const ChartSettings& settings)
{
    workspace.shown_colours_rotated = settings.rotate_colours ? 1 : 0;
    // Has to be stored before the chart is drawn: the drawing receives rotation_index by reference
    // and may advance it, and the starting index would then be lost.
    workspace.shown_rotation_start = workspace.rotation_index;
}

namespace {

// The graph area cleared, whatever drawing waits for a reading.
void clear_area_pixels()
{
    // The callers have already checked that graph_area is not null. The three-argument overload
    // paints the surface; the function without arguments, below, adds the dropping of a pending
    // pair reading.
    quilmor::clear_graph_area(workspace.graph_area->surface(), workspace.background_colour,
                              workspace.grid_flag != 0);
    workspace.chart_shown = 0;
    workspace.graph_area->show_image();
}

} // namespace

void clear_graph_area()
{
    if (workspace.graph_area == nullptr)
        return;
    // What is cleared is not drawn over by a reading that ends later.
    drop_pair_reading_request();
    clear_area_pixels();
}

// Draws directly through draw_chart, without workspace_view or draw_view, so it uses neither a
// zoom range nor a pyramid. It neither clears the area nor sets view_mode; a caller that wants the
// chart back at the next repaint sets the mode itself, as show_analysed_series does.
void draw_workspace_chart(std::span<const double> values, int n, bool two_pass,
                          std::string_view title)
{
    if (workspace.graph_area == nullptr)
        return;
    const ChartSettings settings = workspace_chart_settings();
    note_shown_colours(settings);
    draw_chart(workspace.graph_area->surface(), settings, workspace.rotation_index, values, n,
               two_pass, title, workspace.series.statistics(), workspace.series.size(),
               workspace.class_counts);
    workspace.chart_shown = 1;
    workspace.graph_area->show_image();
}

const SmoothedSpectrumChart* current_smoothed_spectrum()
{
    const SmoothedSpectrumChart* chart = workspace.smoothed_spectrum.for_series(workspace.series);
    // An estimate without points counts as none, so that draw_view needs only a null test before
    // it draws.
    return chart != nullptr && chart->points() > 0 ? chart : nullptr;
}

const ForecastChart* current_forecast()
{
    const ForecastChart* chart = workspace.forecast.for_series(workspace.series);
    return chart != nullptr && !chart->empty() ? chart : nullptr;
}

// Apart from the partial autocorrelation, which the view owns, the arrays and charts are spans and
// pointers to data kept elsewhere. Use the view before the series, the overlay or the pair data
// changes. The costlier extras are requested only for the mode that draws them, and the fields of
// other modes keep their null defaults.
ViewData workspace_view(ViewMode mode)
{
    CurrentSeries& series = workspace.series;
    ViewData view;
    view.mode = mode;
    view.series_values = series.values();
    view.autocorrelation = series.autocorrelation();
    view.spectrum = series.spectrum();
    view.statistics = series.statistics();
    if (mode == ViewMode::partial_autocorrelation)
        view.partial_autocorrelation = workspace_partial_autocorrelation();
    view.radial_period = workspace.radial_period;
    if (mode == ViewMode::radial_chart)
        view.radial_trace = &series.radial_trace();
    // A zoom is tested first, so a line chart gets line_pyramid or series_pyramid but not both,
    // and draw_view tells the two cases apart by which one is set. The histogram shares the second
    // branch because a repaint lays the line chart over its bars.
    if (mode == ViewMode::line_chart && line_chart_zoomed()) {
        view.line_pyramid = &series.line_pyramid();
        view.line_range = line_chart_range();
    } else if ((mode == ViewMode::line_chart || mode == ViewMode::histogram) &&
               static_cast<std::size_t>(series.size()) >= series_columns_from) {
        view.series_pyramid = &series.line_pyramid();
    }
    // The threshold is compared with the spectrum's points, not with the series' values. A series
    // of exactly series_columns_from values gets a pyramid for its line chart, but its spectrum
    // gets one only from twice that length.
    const std::size_t points = static_cast<std::size_t>(series.size()) / 2;
    if (mode == ViewMode::spectrum && points >= series_columns_from)
        view.spectrum_pyramid = &series.spectrum_pyramid();
    if (mode == ViewMode::histogram && !series.empty())
        view.histogram = &series.histogram_summary();
    if (mode == ViewMode::smoothed_spectrum)
        view.smoothed_spectrum = current_smoothed_spectrum();
    if (mode == ViewMode::forecast)
        view.forecast = current_forecast();
    if (mode == ViewMode::overlay && !workspace.overlay.empty())
        view.overlay = &workspace.overlay;
    if (mode == ViewMode::cross_correlation || mode == ViewMode::correlogram ||
        mode == ViewMode::xy_chart) {
        // Must come before the traces and coefficients below, which are requested only once there
        // is a pair. The correlogram's trace comes from the current series, while the other two
        // modes use what is remembered for the pair.
        view.pair =
            pair_chart_data(mode == ViewMode::correlogram, mode == ViewMode::cross_correlation);
        if (view.pair != nullptr && mode == ViewMode::correlogram)
            view.square_trace = &workspace.series.correlogram_trace();
        else if (view.pair != nullptr && mode == ViewMode::xy_chart)
            view.square_trace = &remembered_pair_trace();
        else if (view.pair != nullptr)
            view.cross_correlations = &remembered_cross_correlations();
    }
    return view;
}

// A mode whose data is absent or too short draws nothing and leaves the surface as it was; it is
// not reported to the caller.
void draw_view(DrawingSurface& surface, const ChartSettings& settings, int& rotation_index,
               const ViewData& view, ClassCounts& class_counts)
{
    const int n = static_cast<int>(view.series_values.size());
    // `count` is the number of entries to plot, while n stays the length of the whole series. For
    // 500 values the autocorrelation passes a count of 40 and an n of 500. The capture by
    // reference lets changes to rotation_index and class_counts reach the caller.
    const auto chart = [&](std::span<const double> values, int count, bool two_pass,
                           std::string_view title) {
        draw_chart(surface, settings, rotation_index, values, count, two_pass, title,
                   view.statistics, n, class_counts);
    };
    const bool series = n > 0;
    switch (view.mode) {
    case ViewMode::line_chart:
        if (!series)
            break;
        // Three cases in order: an unzoomed long series is drawn from its pyramid, an unzoomed
        // short one from every value, and a zoomed one from line_pyramid over line_range, with or
        // without scales.
        if (view.line_pyramid == nullptr && view.series_pyramid != nullptr)
            draw_series_chart(surface, settings, rotation_index,
                              view.series_values.first(static_cast<std::size_t>(n)),
                              *view.series_pyramid, view.statistics, class_counts);
        else if (view.line_pyramid == nullptr)
            chart(view.series_values, n, false, statistics_title);
        else if (settings.scales)
            draw_range_chart_with_scales(surface, settings, rotation_index,
                                         view.series_values.first(static_cast<std::size_t>(n)),
                                         *view.line_pyramid, view.line_range);
        else
            draw_range_chart(surface, settings, rotation_index,
                             view.series_values.first(static_cast<std::size_t>(n)),
                             *view.line_pyramid, view.line_range);
        break;
    case ViewMode::autocorrelation: {
        const int lags = std::min(n, autocorrelation_lags_shown);
        if (series_holds(n, view.autocorrelation, lags))
            chart(view.autocorrelation, lags, true, autocorrelation_title);
        break;
    }
    case ViewMode::partial_autocorrelation:
        // Entry 0 is the fixed value for lag 0, so at least two entries are needed for one real
        // coefficient.
        if (n >= 2 && view.partial_autocorrelation.size() >= 2)
            chart(view.partial_autocorrelation,
                  static_cast<int>(view.partial_autocorrelation.size()), true,
                  partial_autocorrelation_title);
        break;
    case ViewMode::spectrum:
        if (!series_holds(n, view.spectrum, n / 2))
            break;
        if (view.spectrum_pyramid != nullptr)
            draw_spectrum_chart(surface, settings, rotation_index,
                                view.spectrum.first(static_cast<std::size_t>(n / 2)),
                                *view.spectrum_pyramid, view.statistics, n, class_counts);
        else
            chart(view.spectrum, n / 2, true, spectrum_title);
        break;
    case ViewMode::histogram:
        if (!series)
            break;
        // The summary is used only without scales and only if it was made for the same number of
        // values. Otherwise the chart counts the values itself, and histogram_class_count is then
        // the number of bars, not of values.
        if (!settings.scales && view.histogram != nullptr && view.histogram->n == n)
            draw_histogram_chart(surface, settings, rotation_index, *view.histogram, class_counts);
        else
            chart(view.series_values, histogram_class_count, true, histogram_title);
        if (!view.line_over_histogram)
            break;
        if (!settings.scales && view.series_pyramid != nullptr) {
            draw_series_chart(surface, settings, rotation_index,
                              view.series_values.first(static_cast<std::size_t>(n)),
                              *view.series_pyramid, view.statistics, class_counts);
        } else if (!settings.scales) {
            chart(view.series_values, n, false, statistics_title);
        } else {
            // The line chart on the bars' own plot, without a second set of scales.
            const std::span<const double> values =
                view.series_values.first(static_cast<std::size_t>(n));
            // Computed from `settings`, with the scales still on and with the histogram's class
            // count and title, to get the insets of the bars. Insets taken for the line chart
            // could differ and shift the line against them.
            const PlotInsets insets = chart_scale_insets(surface, settings, values,
                                                         histogram_class_count, histogram_title, n);
            ChartSettings plain = settings;
            plain.scales = false;
            PlotViewport plot(surface, insets, chart_header_rows(plain));
            // Goes through `plot`, not `surface`, so the line stays within the insets. The
            // rotation index carries on from where the bars left it.
            draw_chart(plot, plain, rotation_index, values, n, false, statistics_title,
                       view.statistics, n, class_counts);
        }
        break;
    case ViewMode::cross_correlation:
    case ViewMode::correlogram:
    case ViewMode::xy_chart:
        // Null when the pair has no data to draw, in which case the area stays as it is.
        if (view.pair != nullptr)
            draw_pair_chart(surface, settings, rotation_index, *view.pair,
                            view.mode == ViewMode::correlogram,
                            view.mode == ViewMode::cross_correlation,
                            view.mode == ViewMode::cross_correlation ? nullptr : view.square_trace,
                            view.cross_correlations);
        break;
    case ViewMode::radial_chart:
        if (series)
            draw_radial_chart(surface, settings, rotation_index, view.series_values, n,
                              view.radial_period, view.statistics, view.radial_trace);
        break;
    case ViewMode::smoothed_spectrum:
        if (view.smoothed_spectrum != nullptr)
            draw_smoothed_spectrum_chart(surface, settings, rotation_index,
                                         *view.smoothed_spectrum);
        break;
    case ViewMode::forecast:
        if (view.forecast != nullptr)
            draw_forecast_chart(surface, settings, rotation_index, *view.forecast);
        break;
    case ViewMode::overlay:
        if (view.overlay != nullptr)
            draw_overlay_chart(surface, settings, *view.overlay);
        break;
    default:
        break;
    }
}

namespace {

// The view `mode` drawn over the graph area with the Workspace's settings and rotation.
void draw_workspace_view(ViewMode mode)
{
    if (workspace.graph_area == nullptr)
        return;
    const ChartSettings settings = workspace_chart_settings();
    note_shown_colours(settings);
    // The temporary view lives until draw_view returns, which keeps the partial autocorrelation it
    // owns valid throughout the drawing.
    draw_view(workspace.graph_area->surface(), settings, workspace.rotation_index,
              workspace_view(mode), workspace.class_counts);
    workspace.chart_shown = 1;
    workspace.graph_area->show_image();
}

} // namespace

void draw_autocorrelation_view()
{
    draw_workspace_view(ViewMode::autocorrelation);
}

std::vector<double> workspace_partial_autocorrelation()
{
    const CurrentSeries& series = workspace.series;
    const int lags = partial_autocorrelation_lags(series.size());
    if (lags < 1)
        return {};
    // Works from the autocorrelations already held by the series, not from its values, so the
    // series must have been analysed first. The result is not kept: each call computes it again.
    return compute_partial_autocorrelation(series.autocorrelation(), lags);
}

void draw_partial_autocorrelation_view()
{
    draw_workspace_view(ViewMode::partial_autocorrelation);
}

void draw_spectrum_view()
{
    draw_workspace_view(ViewMode::spectrum);
}

void draw_radial_view()
{
    draw_workspace_view(ViewMode::radial_chart);
}

void draw_smoothed_spectrum_view()
{
    draw_workspace_view(ViewMode::smoothed_spectrum);
}

void draw_forecast_view()
{
    draw_workspace_view(ViewMode::forecast);
}

void draw_overlay_view()
{
    draw_workspace_view(ViewMode::overlay);
}

void redraw_graph_area()
{
    if (workspace.graph_area == nullptr || workspace.main_window == nullptr)
        return;
    const bool refit = workspace.graph_area->take_refit();
    const ViewMode mode = workspace.view_mode;
    // pair_chart_ready is called only in the three pair modes. While it answers false, the area
    // may be cleared only with clear_area_pixels, since clear_graph_area would drop the very
    // reading being waited for.
    if ((mode == ViewMode::cross_correlation || mode == ViewMode::correlogram ||
         mode == ViewMode::xy_chart) &&
        !pair_chart_ready(mode == ViewMode::correlogram, mode == ViewMode::cross_correlation,
                          PairDrawing::repaint)) {
        // The area keeps what it shows until the reading is done; an image made afresh for a
        // new size shows the cleared area.
        if (refit)
            clear_area_pixels();
        return;
    }
    clear_graph_area();
    // A repaint draws in the colour settings, and shows the histogram with its line chart.
    ChartSettings settings = workspace_chart_settings();
    // Switched off before note_shown_colours runs, so that the note matches the colours this
    // repaint uses.
    settings.rotate_colours = false;
    ViewData view = workspace_view(workspace.view_mode);
    view.line_over_histogram = true;
    note_shown_colours(settings);
    draw_view(workspace.graph_area->surface(), settings, workspace.rotation_index, view,
              workspace.class_counts);
    workspace.chart_shown = 1;
    workspace.graph_area->show_image();
}

void refresh_series_views()
{
    CurrentSeries& series = workspace.series;
    // Done before the test for an empty series, so that an emptied series also loses its zoom and
    // caches. In that case the view mode and the area stay as they are.
    series.clear_zoom_and_caches();
    if (series.empty())
        return;
    ProgressIndicatorSink progress;
    // Has to finish before the chart is drawn, because the line chart is given the series'
    // statistics.
    series.analyse(&progress);
    show_analysed_series();
}

void show_analysed_series()
{
    restore_path_label();
    // Later repaints go by this mode, so it must name the chart drawn next.
    workspace.view_mode = ViewMode::line_chart;
    draw_workspace_chart(workspace.series.values(), workspace.series.size(), false,
                         statistics_title);
}

void clear_graph_command()
{
    clear_graph_area();
    // With no mode set, later repaints clear the area and draw nothing.
    workspace.view_mode = ViewMode::none;
}

void graph_area_double_click()
{
    // The mode is kept, so the next repaint, for instance after a resize, brings the chart back.
    clear_graph_area();
}

} // namespace quilmor
