// The scales option, the readout under the mouse, the cursor click and the line chart's zoom.
#include "view/chart_explore.h"

#include "calendar/calendar.h"
#include "charts/chart_scales.h"
#include "charts/histogram_chart.h"
#include "charts/line_chart.h"
#include "charts/nearest_point.h"
#include "charts/primitives.h"
#include "charts/range_chart.h"
#include "charts/smoothed_spectrum_chart.h"
#include "charts/zoom_range.h"
#include "files/c_format.h"
#include "threads/run_parts.h"
#include "view/graph_area.h"
#include "view/pair_view.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <utility>

namespace quilmor {

namespace {

constexpr int autocorrelation_lags_shown = 40;

// What the readout and the drawings that follow need of the pair chart last drawn; the
// statistics and coefficients are computed at their first need for the data, not at every
// movement of the mouse or every drawing.
struct PairMemory {
    // Owned here and read by reference from the readout's thread, so it may be replaced or moved
    // only after drop_readout_work().
    PairChartData data;
    // True when the drawing's trace is kept with the current series instead of in `trace` below;
    // start_readout_work chooses between the two by it.
    bool lagged = false;
    bool cross = false;
    bool valid = false;
    // The square plot's location and index of the points, made at their first need when the
    // data did not come with them.
    SquareReadout readout;
    bool correlated = false;
    CrossCorrelations coefficients;
    // The XY chart's trace of this data (the correlogram's is the current series').
    CorrelogramTrace trace;
    PlotInsets insets;
    // The area height and line height `insets` was computed for. -1 matches no real height and so
    // forces a new computation.
    int insets_height = -1;
    int insets_line_height = -1;
};

// What the readout of the series' charts needs that takes a pass over the series: computed once
// for a series and an area, so that moving the mouse over 10^7 values reads only what is under
// it. A new revision of the current series or another area size, option or chart starts afresh.
struct SeriesMemo {
    std::uint64_t revision = 0;
    int width = -1;
    int height = -1;
    bool scales = false;
    int line_height = -1;
    ViewMode mode = ViewMode::none;
    bool bounds_known = false;
    double lo = 0;
    double hi = 0;
    // One field serves the line chart, the spectrum and the histogram. They do not mix because
    // `mode` is part of what memo_for compares.
    bool insets_known = false;
    PlotInsets insets;
    bool classes_known = false;
    ClassCounts class_counts{};
};

// The memo lives in a function so that it is made at first use. It takes no lock; the readout's
// thread does not touch it.
SeriesMemo& series_memo()
{
    static SeriesMemo memo;
    return memo;
}

// The memo for the current series, area and chart, emptied when any of them changed.
SeriesMemo& memo_for(const DrawingSurface& area, const ChartSettings& settings)
{
    SeriesMemo& memo = series_memo();
    const bool same = memo.revision == workspace.series.revision() && memo.width == area.width() &&
                      memo.height == area.height() && memo.scales == settings.scales &&
                      memo.line_height == settings.line_height && memo.mode == workspace.view_mode;
    if (!same) {
        // Replacing the whole memo also lowers the three "known" flags, so bounds, insets and
        // class counts are computed again at their next need.
        memo = SeriesMemo{};
        memo.revision = workspace.series.revision();
        memo.width = area.width();
        memo.height = area.height();
        memo.scales = settings.scales;
        memo.line_height = settings.line_height;
        memo.mode = workspace.view_mode;
    }
    return memo;
}

PairMemory& pair_memory()
{
    static PairMemory memory;
    return memory;
}

// From how many points the window makes the square plot's readout on a thread of its own: until
// it is made, a movement of the mouse shows nothing.
constexpr std::size_t readout_in_background_from = std::size_t{1} << 17;

// Set while the readout being made is dropped: it then ends within milliseconds.
std::atomic<bool> readout_stop{false};

// The readout being made on its thread from the kept data, which stays as it is meanwhile: who
// replaces or gives up the data first waits for it and drops it (drop_readout_work). Made after
// the memory, so that it is destroyed, and its thread stopped and waited for, before it.
BackgroundWork<SquareReadout>& readout_work()
{
    struct StoppedAtExit {
        BackgroundWork<SquareReadout> work;
        // A destructor's body runs before the members are destroyed, so the stop flag is already
        // up when the work is given up, and the program does not wait for a long readout at exit.
        ~StoppedAtExit() { readout_stop.store(true, std::memory_order_relaxed); }
    };
    // Called for its effect alone: static objects are destroyed in the reverse order of their
    // making, so the memory made here outlasts the work made next.
    pair_memory();
    static StoppedAtExit at_exit;
    return at_exit.work;
}

void drop_readout_work()
{
    BackgroundWork<SquareReadout>& work = readout_work();
    if (!work.started())
        return;
    // The flag asks for an early end and hands over no data, so relaxed order is enough; wait() is
    // what ensures the thread has finished with the kept data.
    readout_stop.store(true, std::memory_order_relaxed);
    work.wait();
    // Lowered again after the wait, because a flag left up would make the next readout stop as
    // soon as it starts.
    readout_stop.store(false, std::memory_order_relaxed);
}

// Starts the readout of the first n points of the kept data on its thread; false when no thread
// could be started (it has then been made here).
bool start_readout_work(std::size_t n)
{
    const PairMemory& memory = pair_memory();
    const PairChartData& data = memory.data;
    // The drawing's trace holds the location when it was made from this data.
    const CorrelogramTrace& trace =
        memory.lagged ? workspace.series.correlogram_trace() : memory.trace;
    // The location is copied, and the copy goes into the work below. The trace can thus be cleared
    // or made anew by a drawing while the thread runs.
    const std::optional<PairLocation> location =
        trace.located() ? std::optional<PairLocation>(trace.location()) : std::nullopt;
    return readout_work().start(
        [&data, n, location] {
            SquareReadout readout;
            // Gets the stop flag, so drop_readout_work can end it early, and a null pointer when
            // no location came with the trace.
            prepare_square_readout(data.x, data.y, n, readout, &readout_stop,
                                   location ? &*location : nullptr);
            return readout;
        },
        [] {});
}

// Whether the square plot's readout of the kept data is ready, made at once or taken from its
// thread; false while it is being made there.
bool square_readout_ready(std::size_t n)
{
    // Called again at each movement of the mouse, it moves the work on by a step: ready, not
    // started, still running, or ended and to be taken.
    PairMemory& memory = pair_memory();
    if (memory.readout.ready)
        return true;
    BackgroundWork<SquareReadout>& work = readout_work();
    // The thread is started last, after the cheap tests: no work yet, at least 131072 points, and
    // background readings allowed. If no thread could be started, control falls through to the
    // code below in this same call.
    if (!work.started() && n >= readout_in_background_from && pair_readings_in_background() &&
        start_readout_work(n))
        return false;
    if (work.started()) {
        if (!work.ended())
            return false;
        try {
            // Moves the result into the memory, where `ready` lets later calls return at the top.
            memory.readout = work.take();
            return true;
        } catch (const std::exception&) {
            // Made at once below.
        }
    }
    // Reached for fewer points, with background readings off, or after the thread's work failed.
    // It is given no stop flag, so it runs to its end before the mouse movement is answered.
    prepare_square_readout(memory.data.x, memory.data.y, n, memory.readout);
    return true;
}

bool has_series()
{
    return !workspace.series.empty();
}

// The zoomed range, brought within the series; the whole series when not zoomed.
IndexRange shown_range()
{
    const std::int64_t n = workspace.series.size();
    const IndexRange& zoom = workspace.series.line_zoom();
    // A count of zero stands for "not zoomed". A kept zoom is clamped because it need not fit the
    // series' present size.
    if (zoom.count <= 0)
        return whole_range(n);
    return clamp_range(zoom, n);
}

const MinMaxPyramid& series_pyramid()
{
    return workspace.series.line_pyramid();
}

std::span<const double> series_span()
{
    return workspace.series.values();
}

// The line chart's plot: its insets and the bounds its values are scaled between.
struct LinePlot {
    PlotInsets insets;
    IndexRange range;
    double lo = 0;
    double hi = 0;
};

LinePlot line_plot(const DrawingSurface& area, const ChartSettings& settings)
{
    LinePlot plot;
    plot.range = shown_range();
    // A zoomed range has its bounds found through the pyramid at each call, without a pass over
    // every value, and is not memoised. The whole series needs such a pass and so goes through the
    // memo.
    if (line_chart_zoomed()) {
        const ValueBounds b = range_bounds(series_span(), series_pyramid(), plot.range);
        // A range without bounds gets 0 to 0, so the plot has defined limits.
        plot.lo = b.empty ? 0 : b.minimum;
        plot.hi = b.empty ? 0 : b.maximum;
        if (settings.scales)
            plot.insets = series_scale_insets(area, settings, plot.lo, plot.hi);
    } else {
        SeriesMemo& memo = memo_for(area, settings);
        if (!memo.bounds_known) {
            plotted_bounds(series_span(), workspace.series.size(), memo.lo, memo.hi);
            memo.bounds_known = true;
        }
        plot.lo = memo.lo;
        plot.hi = memo.hi;
        if (settings.scales) {
            // The insets are memoised apart from the bounds, since they are needed only with the
            // scales on.
            if (!memo.insets_known) {
                memo.insets =
                    chart_scale_insets(area, settings, series_span(), workspace.series.size(),
                                       statistics_title, workspace.series.size());
                memo.insets_known = true;
            }
            plot.insets = memo.insets;
        }
    }
    return plot;
}

// The position of x along the plot of a chart drawn on a viewport with these insets, whose
// index i of m lies at trunc(i / m * (W - 10) + 5): 0 at the first, 1 at the m-th.
double plot_fraction(const DrawingSurface& area, PlotInsets insets, int x)
{
    // The plot has 5 pixels free on each side. In an area 510 wide without insets the width is
    // 500: x = 5 gives 0, x = 255 gives 0.5 and x = 505 gives 1. The result is not clamped, so x =
    // 0 gives -0.01 and callers must bring the index into range.
    const double width = area.width() - insets.left - 10;
    // An area no wider than its margins answers 0, which avoids a division by zero.
    if (!(width > 0))
        return 0;
    return (x - insets.left - 5) / width;
}

// Ten significant digits hide the rounding of binary fractions: 0.1 + 0.2 is shown as 0.3.
std::string number_text(double v)
{
    return c_format("%.10g", v);
}

std::optional<std::string> line_readout(const DrawingSurface& area, const ChartSettings& settings,
                                        int x)
{
    if (!has_series())
        return std::nullopt;
    const LinePlot plot = line_plot(area, settings);
    // The index counts from the start of the series and not of the zoomed range, so it can be used
    // directly on the values and for the date.
    const std::int64_t i = index_at(plot.range, plot_fraction(area, plot.insets, x));
    const std::string value = number_text(series_span()[static_cast<std::size_t>(i)]);
    // With dates, the value's date names it: "mar 1955: 317".
    if (settings.calendar != nullptr)
        return period_label(*settings.calendar, i) + ": " + value;
    // Numbered from 1, as the cursor's status line numbers the same value.
    return c_format("Indice %lld: valore %s", static_cast<long long>(i + 1), value.c_str());
}

std::optional<std::string> autocorrelation_readout(const DrawingSurface& area,
                                                   const ChartSettings& settings, int x)
{
    const std::span<const double> autocorrelation = workspace.series.autocorrelation();
    const int n = std::min(workspace.series.size(), autocorrelation_lags_shown);
    // With fewer than 3 lags, m - 1 would fall below 1 and std::clamp would get its limits the
    // wrong way round, which is undefined.
    if (!has_series() || n < 3)
        return std::nullopt;
    const PlotInsets insets =
        settings.scales ? chart_scale_insets(area, settings, autocorrelation, n,
                                             autocorrelation_title, workspace.series.size())
                        : PlotInsets{};
    // For a series of 100, n is 40 and m is 39. The middle of the plot is 0.5 * 39 = 19.5, rounded
    // to lag 20, and the right end is held at lag 38.
    const int m = n - 1;
    // Lags 1 to m - 1 are drawn.
    const int lag =
        std::clamp(static_cast<int>(std::lround(plot_fraction(area, insets, x) * m)), 1, m - 1);
    return c_format("Ritardo %i: valore %s", lag,
                    number_text(autocorrelation[static_cast<std::size_t>(lag)]).c_str());
}

std::optional<std::string> partial_autocorrelation_readout(const DrawingSurface& area,
                                                           const ChartSettings& settings, int x)
{
    if (!has_series())
        return std::nullopt;
    // The result is held in a local vector because both the insets and the value shown are read
    // from it.
    const std::vector<double> pacf = workspace_partial_autocorrelation();
    const int n = static_cast<int>(pacf.size());
    // At least two entries are needed for the clamp from 1 to n - 1 below. With 20 entries the
    // middle of the plot is lag 10 and the right end is held at 19.
    if (n < 2)
        return std::nullopt;
    const PlotInsets insets =
        settings.scales ? chart_scale_insets(area, settings, pacf, n, partial_autocorrelation_title,
                                             workspace.series.size())
                        : PlotInsets{};
    // Lags 1 to n - 1 are drawn, lag k at k / n of the plot.
    const int lag =
        std::clamp(static_cast<int>(std::lround(plot_fraction(area, insets, x) * n)), 1, n - 1);
    return c_format("Ritardo %i: valore %s", lag,
                    number_text(pacf[static_cast<std::size_t>(lag)]).c_str());
}

std::optional<std::string> spectrum_readout(const DrawingSurface& area,
                                            const ChartSettings& settings, int x)
{
    const std::span<const double> spectrum = workspace.series.spectrum();
    // The chart has one entry for every two values of the series, so a single value gives none and
    // no readout.
    const int n = workspace.series.size() / 2;
    if (!has_series() || n < 1)
        return std::nullopt;
    SeriesMemo& memo = memo_for(area, settings);
    if (settings.scales && !memo.insets_known) {
        memo.insets = chart_scale_insets(area, settings, spectrum, n, spectrum_title,
                                         workspace.series.size());
        memo.insets_known = true;
    }
    const PlotInsets insets = settings.scales ? memo.insets : PlotInsets{};
    // Entry i lies at i / n of the plot, so the right end would round to n, one past the last
    // entry, without the clamp.
    const int i =
        std::clamp(static_cast<int>(std::lround(plot_fraction(area, insets, x) * n)), 0, n - 1);
    // Entry i holds the spectrum at the angular frequency (i + 1) 2 pi / N.
    const double frequency = (i + 1) * 2 * std::numbers::pi / workspace.series.size();
    return c_format("Frequenza %s (periodo %s): valore %s", number_text(frequency).c_str(),
                    number_text(2 * std::numbers::pi / frequency).c_str(),
                    number_text(spectrum[static_cast<std::size_t>(i)]).c_str());
}

std::optional<std::string> smoothed_spectrum_readout(const DrawingSurface& area,
                                                     const ChartSettings& settings, int x)
{
    const SmoothedSpectrumChart* shown = current_smoothed_spectrum();
    if (shown == nullptr)
        return std::nullopt;
    const SmoothedSpectrumChart& chart = *shown;
    const std::size_t i =
        smoothed_spectrum_point_at(area, smoothed_spectrum_insets(area, settings, chart), chart, x);
    const SmoothedSpectrum& e = chart.estimate;
    // Here the frequency is in cycles per value, not in radians as in spectrum_readout. Entry 9 of
    // a series of 120 is 10 / 120, and its period 1 / frequency is again 12.
    const double frequency = static_cast<double>(i + 1) / e.count;
    return c_format("Frequenza %s (periodo %s): densità %s [%s, %s]",
                    number_text(frequency).c_str(), number_text(1 / frequency).c_str(),
                    number_text(e.density[i]).c_str(), number_text(e.lower_95[i]).c_str(),
                    number_text(e.upper_95[i]).c_str());
}

std::optional<std::string> forecast_readout(const DrawingSurface& area,
                                            const ChartSettings& settings, int x)
{
    const ForecastChart* shown = current_forecast();
    if (shown == nullptr)
        return std::nullopt;
    const ForecastChart& chart = *shown;
    const std::size_t i =
        forecast_entry_at(area, forecast_chart_insets(area, settings, chart), chart, x);
    // Entries below n belong to the history shown, the others to the forecast. With `first` 100
    // and 20 values of history, entry 19 is read as value 120 and entry 20 as forecast 121, step
    // 1.
    const std::size_t n = chart.history.size();
    if (i < n)
        return c_format("Valore %zu: %s", chart.first + i + 1,
                        number_text(chart.history[i]).c_str());
    const std::size_t k = i - n;
    return c_format("Previsione %zu (passo %zu): %s [%s, %s]", chart.first + i + 1, k + 1,
                    number_text(chart.point[k]).c_str(), number_text(chart.lower_95[k]).c_str(),
                    number_text(chart.upper_95[k]).c_str());
}

std::optional<std::string> histogram_readout(const DrawingSurface& area,
                                             const ChartSettings& settings, int y)
{
    if (!has_series())
        return std::nullopt;
    const int n = workspace.series.size();
    SeriesMemo& memo = memo_for(area, settings);
    if (settings.scales && !memo.insets_known) {
        memo.insets = chart_scale_insets(area, settings, series_span(), n, histogram_title, n);
        memo.insets_known = true;
    }
    const PlotInsets insets = settings.scales ? memo.insets : PlotInsets{};
    // These lines must follow the geometry of the drawn histogram: y0 is its base line, h the
    // height left below the header, and b the whole pixels of one class. The remainder of the
    // division stays unused at the top.
    const int y0 = area.height() - insets.bottom - 5;
    const int h = y0 - (settings.line_height + 5);
    const int b = h / histogram_class_count;
    // A low area can leave less than a pixel per class; b is a divisor further down.
    if (b <= 0)
        return std::nullopt;
    // Class k spans y0 - ((k + 1) b + 5) to y0 - (k b + 5).
    const int from_bottom = y0 - 5 - y;
    // The test for negative values must come before the division, which rounds towards zero: a
    // point just below the bars would otherwise be read as the first class. With b = 20 and y0 =
    // 395, y = 345 gives 45, so k = 2 and "Classe 3" is shown.
    if (from_bottom < 0 || from_bottom >= histogram_class_count * b)
        return std::nullopt;
    const int k = from_bottom / b;
    // The statistics of the series are those the histogram computes from the same values.
    const SeriesStatistics& s = workspace.series.statistics();
    // Counting takes a pass over the whole series, so it is done once per memo; the class limits
    // below cost nothing and are worked out each time.
    if (!memo.classes_known) {
        count_classes(series_span(), s.minimum, s.maximum, n, memo.class_counts);
        memo.classes_known = true;
    }
    const ClassCounts& counts = memo.class_counts;
    const double d = std::fabs(s.maximum - s.minimum) / histogram_class_count;
    const double lower = s.minimum + k * d;
    // The last class ends at the maximum itself, since the minimum plus a rounded multiple of d
    // could miss it by a little.
    const double upper = k == histogram_class_count - 1 ? s.maximum : s.minimum + (k + 1) * d;
    return c_format("Classe %i: da %s a %s, %i valori", k + 1, number_text(lower).c_str(),
                    number_text(upper).c_str(), counts[static_cast<std::size_t>(k)]);
}

std::optional<std::string> pair_readout(const DrawingSurface& area, const ChartSettings& settings,
                                        int x, int y)
{
    PairMemory& memory = pair_memory();
    if (!memory.valid)
        return std::nullopt;
    const PairChartData& data = memory.data;
    // The two columns can differ in length; the points end with the shorter one.
    const std::size_t n = std::min(data.x.size(), data.y.size());
    // These insets depend on the area's height but not on its width, so a change of width alone
    // keeps them.
    if (settings.scales && (memory.insets_height != area.height() ||
                            memory.insets_line_height != settings.line_height)) {
        memory.insets = pair_chart_scale_insets(settings, data, memory.cross, area.height());
        memory.insets_height = area.height();
        memory.insets_line_height = settings.line_height;
    }
    const PlotInsets insets = settings.scales ? memory.insets : PlotInsets{};
    const int L = settings.line_height;
    const int width = area.width() - insets.left;
    const int height = area.height() - insets.bottom;
    int bottom = height - L - 5;
    int side = bottom - (L + 5);
    if (memory.cross) {
        if (n <= 2)
            return std::nullopt;
        const int plot_width = width - 10;
        const int centre = plot_width / 2 + 5 + insets.left;
        // Lag 0 is counted, so n values reach lag n - 1 on either side: 10 values give -9 to 9,
        // and 40 or more give -39 to 39.
        const int lags = n <= 39 ? static_cast<int>(n) : 40;
        if (plot_width <= 0)
            return std::nullopt;
        // The plot is 80 lags wide around its centre. At a plot width of 800 a lag takes 10
        // pixels: with the centre at 405, x = 455 is lag 5.
        const int lag = std::clamp(static_cast<int>(std::lround((x - centre) * 80.0 / plot_width)),
                                   -(lags - 1), lags - 1);
        // Left of the centre the pairs of X at t with Y at t - i, right of it Y at t with X.
        const CrossCorrelations& coefficients = remembered_cross_correlations();
        // Lag 0 is read from the right-hand side. Both sides are indexed by the lag without its
        // sign.
        const std::vector<double>& r = lag < 0 ? coefficients.left : coefficients.right;
        const auto i = static_cast<std::size_t>(std::abs(lag));
        // A side that holds fewer coefficients than the lag asks for gives no readout.
        if (i >= r.size())
            return std::nullopt;
        return c_format("Ritardo %i: correlazione %s", lag, number_text(r[i]).c_str());
    }
    // In a narrow area the width sets the size of the square. For 300 x 400 with a line height of
    // 16 and no insets, bottom starts at 379; 290 is not more than that, so bottom becomes 290 and
    // side 290 - 21 = 269.
    if (!(width - 10 > bottom)) {
        bottom = width - 10;
        side = bottom - (L + 5);
    }
    if (n < 2 || side <= 0)
        return std::nullopt;
    // Comes after the tests of size, so no index is built for a plot too small to be read.
    if (!square_readout_ready(n))
        return std::nullopt;
    SquarePlace place;
    // The location and the index come from the data alone; the area enters through the other
    // fields. Resizing the window therefore needs no new index.
    place.location = memory.readout.location;
    place.bottom = bottom;
    place.side = side;
    place.left = insets.left;
    const std::size_t nearest = memory.readout.index.nearest(data.x, data.y, n, place, x, y);
    return c_format("Punto %zu: x %s, y %s", nearest, number_text(data.x[nearest]).c_str(),
                    number_text(data.y[nearest]).c_str());
}

} // namespace

bool line_chart_zoomed()
{
    const IndexRange& zoom = workspace.series.line_zoom();
    const int n = workspace.series.size();
    // A zoom that covers the whole series once clamped counts as no zoom, so the chart then takes
    // the memoised path of line_plot.
    return zoom.count > 0 && !is_whole(clamp_range(zoom, n), n);
}

IndexRange line_chart_range()
{
    return shown_range();
}

const MinMaxPyramid& line_chart_pyramid()
{
    return series_pyramid();
}

const PairChartData& remember_pair_chart(PairChartData&& data, bool lagged, bool cross)
{
    // Must come first: the thread reads the kept data by reference, and the move below would
    // change it underneath.
    drop_readout_work();
    PairMemory& memory = pair_memory();
    memory.data = std::move(data);
    memory.lagged = lagged;
    memory.cross = cross;
    memory.valid = true;
    // What was derived from the old data is dropped here and made again at its first need.
    memory.readout = SquareReadout{};
    memory.correlated = false;
    memory.coefficients = {};
    memory.trace.clear();
    memory.insets_height = -1;
    // The reference stays good until the next remember_pair_chart or forget_pair_chart.
    return memory.data;
}

// Draws the same data again without copying it: the readout, the coefficients and a running thread
// stay, since they depend on the data alone. The insets also depend on `cross` and are marked for
// a new computation when it changes.
const PairChartData& redraw_remembered_pair_chart(bool lagged, bool cross)
{
    PairMemory& memory = pair_memory();
    if (memory.cross != cross)
        memory.insets_height = -1;
    memory.lagged = lagged;
    memory.cross = cross;
    return memory.data;
}

CorrelogramTrace& remembered_pair_trace()
{
    return pair_memory().trace;
}

// Shared by the drawing and the readout, so the coefficients are computed by whichever asks first.
// The reference is to the memory's own copy, which the next chart overwrites.
const CrossCorrelations& remembered_cross_correlations()
{
    PairMemory& memory = pair_memory();
    if (!memory.correlated) {
        memory.coefficients = pair_cross_correlations(memory.data);
        memory.correlated = true;
    }
    return memory.coefficients;
}

void start_square_readout()
{
    PairMemory& memory = pair_memory();
    const std::size_t n = std::min(memory.data.x.size(), memory.data.y.size());
    // Starts nothing when there is no chart, when the readout is made or on its way, or when the
    // points are few enough for square_readout_ready to make it on demand.
    if (!memory.valid || memory.readout.ready || readout_work().started() ||
        n < readout_in_background_from || !pair_readings_in_background())
        return;
    start_readout_work(n);
}

// Takes coefficients computed elsewhere. They must belong to the data now kept, so call this after
// remember_pair_chart, which discards them.
void remember_cross_correlations(CrossCorrelations&& coefficients)
{
    PairMemory& memory = pair_memory();
    memory.coefficients = std::move(coefficients);
    memory.correlated = true;
}

PairChartData forget_pair_chart()
{
    // The thread must have let go of the data before it is moved out to the caller.
    drop_readout_work();
    PairMemory& memory = pair_memory();
    PairChartData data = std::move(memory.data);
    // The fresh memory has `valid` false, so until another chart is remembered pair_readout
    // answers nothing.
    memory = PairMemory{};
    return data;
}

std::optional<std::string> chart_readout(int x, int y)
{
    // Nothing to read off a cleared area, the statistics listing or the about panel.
    if (workspace.graph_area == nullptr || workspace.about_timer != 0 || workspace.chart_shown == 0)
        return std::nullopt;
    const DrawingSurface& area = workspace.graph_area->image_surface();
    // Positions outside the image, as can come from a drag past its edge, have no readout.
    if (x < 0 || y < 0 || x >= area.width() || y >= area.height())
        return std::nullopt;
    const ChartSettings settings = workspace_chart_settings();
    switch (workspace.view_mode) {
    case ViewMode::line_chart:
        return line_readout(area, settings, x);
    case ViewMode::autocorrelation:
        return autocorrelation_readout(area, settings, x);
    case ViewMode::partial_autocorrelation:
        return partial_autocorrelation_readout(area, settings, x);
    case ViewMode::spectrum:
        return spectrum_readout(area, settings, x);
    case ViewMode::histogram:
        return histogram_readout(area, settings, y);
    case ViewMode::smoothed_spectrum:
        return smoothed_spectrum_readout(area, settings, x);
    case ViewMode::forecast:
        return forecast_readout(area, settings, x);
    case ViewMode::overlay: {
        const std::optional<std::int64_t> p =
            overlay_position_at(area, settings, workspace.overlay, x);
        if (!p)
            return std::nullopt;
        return overlay_readout(workspace.overlay, *p);
    }
    case ViewMode::cross_correlation:
    case ViewMode::correlogram:
    case ViewMode::xy_chart: {
        const PairMemory& memory = pair_memory();
        const bool cross = workspace.view_mode == ViewMode::cross_correlation;
        // The memory holds the data of one pair chart. If it was last drawn as the other kind, its
        // insets and coordinates would not fit the chart of this mode.
        if (!memory.valid || memory.cross != cross)
            return std::nullopt;
        return pair_readout(area, settings, x, y);
    }
    default:
        return std::nullopt;
    }
}

void graph_area_mouse_move(int x, int y)
{
    const std::optional<std::string> text = chart_readout(x, y);
    // Without a readout the top line is left as it is, so the last text stays while the mouse
    // crosses an empty part of the chart.
    if (!text)
        return;
    DrawingSurface& area = workspace.graph_area->surface();
    // The strip is painted over first; otherwise the end of a longer text would remain behind a
    // shorter one.
    fill_window(area, workspace.background_colour, 16, workspace.background_colour);
    draw_text(area, 2, 2, *text, workspace.text_colour);
    workspace.graph_area->show_image();
}

void show_whole_series_status(const CursorPlace& place, const ChartSettings& settings)
{
    // When the range starts at the first value, numbers within the range and within the series
    // agree and the line already drawn is right. Otherwise it is drawn again with the index, value
    // and date of the whole series.
    if (place.first == 0)
        return;
    DrawingSurface& area = workspace.graph_area->surface();
    fill_window(area, settings.background_colour, 16, settings.background_colour);
    const std::string date = settings.calendar != nullptr
                                 ? period_label(*settings.calendar, workspace.cursor_index)
                                 : std::string();
    draw_text(area, 2, 2,
              cursor_status_text(workspace.cursor_index,
                                 series_span()[static_cast<std::size_t>(workspace.cursor_index)],
                                 date),
              settings.text_colour);
}

CursorPlace cursor_place()
{
    CursorPlace place;
    // Without an area or a series the place is returned as constructed, with no values in it.
    if (workspace.graph_area == nullptr || !has_series())
        return place;
    const ChartSettings settings = workspace_chart_settings();
    const LinePlot plot = line_plot(workspace.graph_area->image_surface(), settings);
    place.insets = plot.insets;
    place.first = static_cast<int>(plot.range.first);
    // A view into the series' own values, without a copy: the place must not be kept after the
    // series changes.
    place.series.values = series_span().subspan(static_cast<std::size_t>(plot.range.first),
                                                static_cast<std::size_t>(plot.range.count));
    place.series.count = static_cast<int>(plot.range.count);
    place.series.calendar = settings.calendar;
    place.series.first = place.first;
    if (line_chart_zoomed()) {
        // For a zoomed range just the minimum, maximum and range are filled in, from the bounds
        // the plot was scaled with. The other statistics keep their initial values and do not
        // describe the range.
        place.series.statistics.minimum = plot.lo;
        place.series.statistics.maximum = plot.hi;
        place.series.statistics.range = plot.hi - plot.lo;
    } else {
        place.series.statistics = workspace.series.statistics();
    }
    return place;
}

void save_first_marker_pixels()
{
    if (workspace.graph_area == nullptr || !has_series())
        return;
    const CursorPlace place = cursor_place();
    PlotViewport plot(workspace.graph_area->surface(), place.insets,
                      chart_header_rows(workspace_chart_settings()));
    // Index 0 is the first value of the shown range, not of the series, when the chart is zoomed.
    // graph_area_click later hands the same buffer to erase_cursor.
    save_marker_pixels(plot, workspace.line_height, place.series, 0, workspace.saved_pixels);
}

void graph_area_click(int x, int y)
{
    (void)y;
    if (workspace.graph_area == nullptr || workspace.view_mode != ViewMode::line_chart ||
        !has_series())
        return;
    const ChartSettings settings = workspace_chart_settings();
    const CursorPlace place = cursor_place();
    DrawingSurface& area = workspace.graph_area->surface();
    PlotViewport plot(area, place.insets, chart_header_rows(settings));
    // The cursor functions count within the shown range, while workspace.cursor_index counts
    // within the series. With a range from 100, cursor 104 is 4 here; `first` is added back after
    // the jump.
    int relative = workspace.cursor_index - place.first;
    // The old cursor is erased before the jump, while saved_pixels still belongs to its place.
    erase_cursor(plot, settings, place.series, relative, workspace.saved_pixels);
    const LinePlot line = line_plot(area, settings);
    const auto target = static_cast<int>(index_at(line.range, plot_fraction(area, line.insets, x)));
    // The jump takes its target numbered from 1 within the range: value 110 in a range from 100 is
    // passed as 110 - 100 + 1 = 11.
    jump_cursor(plot, settings, place.series, relative, target - place.first + 1,
                workspace.saved_pixels);
    workspace.cursor_index = relative + place.first;
    // Comes after cursor_index is updated, because the status line reads it, and before the image
    // is shown.
    show_whole_series_status(place, settings);
    workspace.graph_area->show_image();
}

namespace {

// The series drawn together zoom as the line chart does, over their positions.
bool overlay_zoomable()
{
    return workspace.graph_area != nullptr && workspace.view_mode == ViewMode::overlay &&
           workspace.overlay.length >= min_zoom_count;
}

bool overlay_zoomed()
{
    const OverlayChart& c = workspace.overlay;
    // The same rule as for the line chart: a range that covers the full length once clamped is not
    // a zoom.
    return c.zoom.count > 0 && !is_whole(clamp_range(c.zoom, c.length), c.length);
}

void zoom_overlay_to(const IndexRange& range)
{
    OverlayChart& c = workspace.overlay;
    // The full length is stored as an empty range, so "not zoomed" has one form and
    // graph_area_drag has nothing to move.
    c.zoom = is_whole(range, c.length) ? IndexRange{} : range;
    redraw_graph_area();
}

double overlay_fraction(int x)
{
    return overlay_plot_fraction(workspace.graph_area->image_surface(), workspace_chart_settings(),
                                 workspace.overlay, x);
}

void zoom_to(const IndexRange& range)
{
    // The zoom is kept with the series, not with the view. As in zoom_overlay_to, the whole range
    // is stored as an empty one before the redraw reads it.
    workspace.series.set_line_zoom(is_whole(range, workspace.series.size()) ? IndexRange{} : range);
    redraw_graph_area();
}

bool zoomable()
{
    return workspace.graph_area != nullptr && workspace.view_mode == ViewMode::line_chart &&
           workspace.series.size() >= min_zoom_count;
}

PlotInsets current_line_insets()
{
    return line_plot(workspace.graph_area->image_surface(), workspace_chart_settings()).insets;
}

} // namespace

void graph_area_wheel(int x, int y, double steps)
{
    (void)y;
    // The series drawn together are tried first; their mode and the line chart's exclude each
    // other, so one wheel movement changes one zoom.
    if (overlay_zoomable() && steps != 0) {
        const OverlayChart& c = workspace.overlay;
        zoom_overlay_to(zoom_range(overlay_shown_range(c), c.length, overlay_fraction(x),
                                   wheel_zoom_factor(steps)));
        return;
    }
    if (!zoomable() || steps == 0)
        return;
    const DrawingSurface& area = workspace.graph_area->image_surface();
    // The place under the mouse is worked out with the insets of the present range, before zoom_to
    // changes the range and with it the scale.
    const double at = plot_fraction(area, current_line_insets(), x);
    zoom_to(zoom_range(shown_range(), workspace.series.size(), at, wheel_zoom_factor(steps)));
}

void graph_area_drag(int dx)
{
    // Dragging needs a zoom, since the full length has no room to move in.
    if (overlay_zoomable() && overlay_zoomed() && dx != 0) {
        const OverlayChart& c = workspace.overlay;
        const int width = overlay_plot_width(workspace.graph_area->image_surface(),
                                             workspace_chart_settings(), c);
        zoom_overlay_to(pan_range(overlay_shown_range(c), c.length, dx, width));
        return;
    }
    if (!zoomable() || !line_chart_zoomed() || dx == 0)
        return;
    const DrawingSurface& area = workspace.graph_area->image_surface();
    // The same width as in plot_fraction, left inset and margins taken off, so a drag of dx pixels
    // is measured against the plot and not the whole area.
    const double width = area.width() - current_line_insets().left - 10;
    zoom_to(pan_range(shown_range(), workspace.series.size(), dx, width));
}

void graph_area_rubber_band(int x1, int x2)
{
    if (overlay_zoomable()) {
        const OverlayChart& c = workspace.overlay;
        zoom_overlay_to(rubber_band_range(overlay_shown_range(c), c.length, overlay_fraction(x1),
                                          overlay_fraction(x2)));
        return;
    }
    if (!zoomable())
        return;
    const DrawingSurface& area = workspace.graph_area->image_surface();
    // Taken once for both ends of the band, so that they are measured on the same plot.
    const PlotInsets insets = current_line_insets();
    zoom_to(rubber_band_range(shown_range(), workspace.series.size(),
                              plot_fraction(area, insets, x1), plot_fraction(area, insets, x2)));
}

bool graph_area_unzoom()
{
    if (workspace.view_mode == ViewMode::overlay && overlay_zoomed()) {
        workspace.overlay.zoom = {};
        redraw_graph_area();
        return true;
    }
    // The line chart's zoom stays with the series while another chart is shown. It is undone only
    // in its own mode, and false tells the caller that nothing changed.
    if (!line_chart_zoomed() || workspace.view_mode != ViewMode::line_chart)
        return false;
    workspace.series.set_line_zoom({});
    redraw_graph_area();
    return true;
}

} // namespace quilmor
