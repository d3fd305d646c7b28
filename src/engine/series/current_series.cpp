// The current series and the caches derived from it.
#include "series/current_series.h"

#include "threads/run_parts.h"

#include <algorithm>
#include <limits>
#include <new>
#include <unistd.h>
#include <utility>

namespace quilmor {

std::size_t series_memory_need(int count)
{
    const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
    // values, autocorrelation, spectrum, wave indices, and about 4n doubles of spectrum work
    return n * sizeof(double) * 2 + (n / 2) * (sizeof(double) + sizeof(std::int32_t)) +
           n * sizeof(double) * 4;
}

bool memory_available_for(std::size_t bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return true;
    return bytes / static_cast<std::size_t>(page_size) <= static_cast<std::size_t>(pages);
}

namespace {

// Values a thread zeroes at least.
constexpr std::size_t zeros_per_thread = std::size_t{1} << 20;

// `count` zeros in the empty `array`: fresh storage for `room` entries (at least count), on
// huge pages when it is large, whose pages are first touched by the threads that zero them, a
// piece each; those beyond count are left untouched.
template <typename Array>
void zeros_on_threads(Array& array, std::size_t count, std::size_t room = 0)
{
    reserve_on_huge_pages(array, std::max(count, room));
    array.resize(count);
    const std::size_t parts = pass_parts(count, zeros_per_thread);
    auto* data = array.data();
    run_pieces(count, parts, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::fill(data + begin, data + end, typename Array::value_type{});
    });
}

} // namespace

bool CurrentSeries::replace(std::vector<double>&& values)
{
    const std::size_t n = values.size();
    if (n == 0 || n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const bool long_enough =
        autocorrelation_.size() >= n && spectrum_.size() >= n / 2 && wave_indices_.size() >= n / 2;
    if (long_enough) {
        // What the new arrays and the spectrum's work would take must still be there, as when
        // the arrays are obtained anew: the series is not replaced when it could not be
        // analysed. Cutting in place needs no memory and cannot fail.
        try {
            ::operator delete(::operator new(series_memory_need(static_cast<int>(n))));
        } catch (const std::bad_alloc&) {
            return false;
        }
        autocorrelation_.resize(n);
        spectrum_.resize(n / 2);
        wave_indices_.resize(n / 2);
    } else {
        if (!memory_available_for(series_memory_need(static_cast<int>(n))))
            return false;
        try {
            AutocorrelationArray autocorrelation;
            DerivedArray<double> spectrum;
            DerivedArray<std::int32_t> wave_indices;
            zeros_on_threads(autocorrelation, n, transform_room(static_cast<int>(n)));
            zeros_on_threads(spectrum, n / 2);
            zeros_on_threads(wave_indices, n / 2);
            autocorrelation_.swap(autocorrelation);
            spectrum_.swap(spectrum);
            wave_indices_.swap(wave_indices);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    values_ = std::move(values);
    calendar_.reset();
    renew();
    return true;
}

void CurrentSeries::clear()
{
    // Moved from empty arrays: assigning {} would empty them and keep their storage.
    values_ = std::vector<double>();
    autocorrelation_ = AutocorrelationArray();
    spectrum_ = DerivedArray<double>();
    wave_indices_ = DerivedArray<std::int32_t>();
    calendar_.reset();
    renew();
}

void CurrentSeries::analyse(ProgressSink* progress)
{
    if (values_.empty())
        return;
    const int n = size();
    ++revision_;
    statistics_ = compute_statistics(values_.data(), n);
    const SpectrumLayout layout = compute_autocorrelation_spectrum(
        values_.data(), statistics_, autocorrelation_.data(), spectrum_.data(),
        wave_indices_.data(), n, progress, SpectrumMethod::automatic, autocorrelation_.capacity());
    angular_step_ = layout.angular_step;
    spectrum_points_ = layout.point_count;
    // The revision changes again once the arrays hold their new entries, so that no cache
    // built while they were being filled is taken for theirs.
    ++revision_;
}

SpectrumLayout CurrentSeries::spectrum_layout() const
{
    SpectrumLayout layout;
    layout.point_count = spectrum_points_;
    layout.angular_step = angular_step_;
    return layout;
}

const MinMaxPyramid& CurrentSeries::line_pyramid()
{
    if (line_pyramid_revision_ != revision_) {
        line_pyramid_.clear();
        if (!values_.empty())
            line_pyramid_.build(values_);
        line_pyramid_revision_ = revision_;
    }
    return line_pyramid_;
}

const MinMaxPyramid& CurrentSeries::spectrum_pyramid()
{
    if (spectrum_pyramid_revision_ != revision_) {
        spectrum_pyramid_.clear();
        if (!spectrum_.empty())
            spectrum_pyramid_.build(spectrum_);
        spectrum_pyramid_revision_ = revision_;
    }
    return spectrum_pyramid_;
}

const HistogramSummary& CurrentSeries::histogram_summary()
{
    if (histogram_summary_revision_ != revision_) {
        histogram_summary_ =
            values_.empty() ? HistogramSummary{} : summarize_histogram(values_, size());
        histogram_summary_revision_ = revision_;
    }
    return histogram_summary_;
}

RadialTrace& CurrentSeries::radial_trace()
{
    if (radial_trace_revision_ != revision_) {
        radial_trace_.clear();
        radial_trace_revision_ = revision_;
    }
    return radial_trace_;
}

CorrelogramTrace& CurrentSeries::correlogram_trace()
{
    if (correlogram_trace_revision_ != revision_) {
        correlogram_trace_.clear();
        correlogram_trace_revision_ = revision_;
    }
    correlogram_trace_.follow(values_, size(), statistics_);
    return correlogram_trace_;
}

bool CurrentSeries::holds(SeriesCache which) const
{
    switch (which) {
    case SeriesCache::line_pyramid:
        return line_pyramid_revision_ == revision_;
    case SeriesCache::spectrum_pyramid:
        return spectrum_pyramid_revision_ == revision_;
    case SeriesCache::histogram_summary:
        return histogram_summary_revision_ == revision_;
    case SeriesCache::radial_trace:
        return radial_trace_revision_ == revision_;
    case SeriesCache::correlogram_trace:
        return correlogram_trace_revision_ == revision_;
    }
    return false;
}

void CurrentSeries::clear_zoom_and_caches()
{
    line_zoom_ = {};
    line_pyramid_.clear();
    spectrum_pyramid_.clear();
    histogram_summary_ = HistogramSummary{};
    radial_trace_.clear();
    correlogram_trace_.clear();
    // Revision 0 is never the series': every cache is built again when next asked for.
    line_pyramid_revision_ = 0;
    spectrum_pyramid_revision_ = 0;
    histogram_summary_revision_ = 0;
    radial_trace_revision_ = 0;
    correlogram_trace_revision_ = 0;
}

void CurrentSeries::renew()
{
    ++revision_;
    clear_zoom_and_caches();
}

} // namespace quilmor
