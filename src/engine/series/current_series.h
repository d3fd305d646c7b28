// The current series: its values, what the analysis derives from them (statistics,
// autocorrelation, spectrum, ranked waves) and every cache the charts build from those, all kept
// in step by one object whose revision changes whenever the values do.
#pragma once

#include "analysis/progress_sink.h"
#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "calendar/calendar.h"
#include "charts/histogram_chart.h"
#include "charts/min_max_pyramid.h"
#include "charts/pair_chart.h"
#include "charts/radial_chart.h"
#include "charts/zoom_range.h"
#include "files/huge_pages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quilmor {

// Bytes that a current series of `count` values needs: its four arrays and the working storage
// of the spectrum's Fourier path.
std::size_t series_memory_need(int count);

// Whether that many bytes may be asked for without risking the whole program: not more than
// the machine's physical memory.
bool memory_available_for(std::size_t bytes);

// The caches that CurrentSeries builds for the charts.
enum class SeriesCache {
    line_pyramid,
    spectrum_pyramid,
    histogram_summary,
    radial_trace,
    correlogram_trace,
};

// The values of the current series (none: no current series) and all that is derived from them.
// replace() installs new values with room for their analysis, analyse() fills it; the caches are
// built on first use and belong to one revision, so a reader never sees one of other values.
class CurrentSeries {
  public:
    // The values, size() of them; empty when there is no current series.
    std::span<const double> values() const { return values_; }
    int size() const { return static_cast<int>(values_.size()); }
    bool empty() const { return values_.empty(); }

    // Changes whenever the values, or what analyse() derived from them, do; never repeats.
    std::uint64_t revision() const { return revision_; }

    // Makes `values` (1 to INT32_MAX of them) the current series, taken over without a copy, with
    // its autocorrelation (size() entries), spectrum and wave indices (size() / 2 entries each)
    // obtained and set to zero, for analyse() to fill. Derived arrays long enough already are cut
    // to the new length in place, so a series growing shorter (differences taken again and again)
    // never holds two sets of them; otherwise they are obtained anew, and only when the memory
    // the series needs is there. Everything new is obtained before anything old is given up:
    // answers false, and changes nothing, when it cannot be had or `values` holds no value or
    // too many. The statistics and the spectrum's layout stay those of the last analysis until
    // analyse() is called. Clears the line zoom, every cache and the calendar (whoever makes a
    // series whose values have dates sets them after); the revision changes.
    bool replace(std::vector<double>&& values);

    // No current series: the values, the derived arrays and every cache are given up (their
    // memory released), the line zoom and the calendar cleared; the revision changes. The
    // statistics and the difference order stay as they were, as the last analysis and
    // transformation left them.
    void clear();

    // The statistics of the values, then their autocorrelation, spectrum and waves
    // (compute_autocorrelation_spectrum), reporting to `progress` (may be null). Nothing with no
    // current series. Throws std::bad_alloc when the spectrum's working storage cannot be had,
    // the statistics then being already those of the new values. The revision changes.
    void analyse(ProgressSink* progress = nullptr);

    // What the last analysis found; the arrays hold size() and size() / 2 entries.
    const SeriesStatistics& statistics() const { return statistics_; }
    std::span<const double> autocorrelation() const { return autocorrelation_; }
    std::span<const double> spectrum() const { return spectrum_; }
    std::span<const std::int32_t> wave_indices() const { return wave_indices_; }
    int spectrum_points() const { return spectrum_points_; }
    double angular_step() const { return angular_step_; }
    SpectrumLayout spectrum_layout() const;

    // How many times the first differences were taken to reach these values (0: none); set by
    // whoever makes the series, kept by replace() and clear().
    int difference_order() const { return difference_order_; }
    void set_difference_order(int order) { difference_order_ = order; }

    // The dates of the values, when they have any; set after replace(), which drops them. A
    // `dates` calendar holds size() dates.
    const std::optional<Calendar>& calendar() const { return calendar_; }
    void set_calendar(std::optional<Calendar> calendar) { calendar_ = std::move(calendar); }

    // The line chart's zoomed range (count 0: the whole series); cleared by a new series.
    const IndexRange& line_zoom() const { return line_zoom_; }
    void set_line_zoom(const IndexRange& range) { line_zoom_ = range; }

    // The caches of the charts, built for the current revision when first asked for: the bounds
    // pyramid of the values, that of the spectrum's size() / 2 points, the histogram's summary of
    // the values, and the radial and correlogram traces that those charts fill and keep for their
    // repaints at one size (the correlogram's made to follow the values and statistics).
    const MinMaxPyramid& line_pyramid();
    const MinMaxPyramid& spectrum_pyramid();
    const HistogramSummary& histogram_summary();
    RadialTrace& radial_trace();
    CorrelogramTrace& correlogram_trace();

    // Whether `which` is kept for the current revision: asked for since the values or their
    // analysis last changed, and not given up since.
    bool holds(SeriesCache which) const;

    // Gives up the line zoom and every cache above, as a new series does, keeping the values and
    // their analysis.
    void clear_zoom_and_caches();

  private:
    void renew();

    // The derived arrays are zeroed in pieces on threads, each page first touched there.
    template <typename T> using DerivedArray = std::vector<T, UninitialisedAllocator<T>>;
    // The autocorrelation's storage, aligned as the transforms' buffers are, holds room for the
    // lags' transform (transform_room) beyond its entries, given back once it is done.
    using AutocorrelationArray = std::vector<double, AlignedUninitialisedAllocator<double>>;

    std::vector<double> values_;
    AutocorrelationArray autocorrelation_;
    DerivedArray<double> spectrum_;
    DerivedArray<std::int32_t> wave_indices_;
    SeriesStatistics statistics_;
    int spectrum_points_ = 0;
    double angular_step_ = 0;
    int difference_order_ = 0;
    std::optional<Calendar> calendar_;
    std::uint64_t revision_ = 1;

    IndexRange line_zoom_;
    // Each cache with the revision it was built for.
    MinMaxPyramid line_pyramid_;
    std::uint64_t line_pyramid_revision_ = 0;
    MinMaxPyramid spectrum_pyramid_;
    std::uint64_t spectrum_pyramid_revision_ = 0;
    HistogramSummary histogram_summary_;
    std::uint64_t histogram_summary_revision_ = 0;
    RadialTrace radial_trace_;
    std::uint64_t radial_trace_revision_ = 0;
    CorrelogramTrace correlogram_trace_;
    std::uint64_t correlogram_trace_revision_ = 0;
};

} // namespace quilmor
