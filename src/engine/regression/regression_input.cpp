// Counting and reading the series files of a regression run.
#include "regression/regression_input.h"

#include "calendar/calendar.h"
#include "files/series_file.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace quilmor {

namespace {

std::string path_in(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void step(const RegressionProgress& progress)
{
    if (progress)
        progress->advance(1);
}

// load_series_file of every path, up to four files at a time through run_parts; the warnings
// reach `warnings` afterwards, in the order of the paths, as if the files had been read one by
// one. A failure to allocate in any of them is thrown here, once all have stopped.
std::vector<std::vector<double>> load_all(const std::vector<std::string>& paths,
                                          SeriesFileWarnings* warnings)
{
    std::vector<std::vector<double>> values(paths.size());
    std::vector<KeptWarnings> kept(paths.size());
    std::atomic<size_t> next{0};
    run_parts(std::min(paths.size(), thread_count(4)), [&](std::size_t) {
        for (size_t i; (i = next++) < paths.size();)
            values[i] = load_series_file(paths[i], &kept[i]).values;
    });
    for (const KeptWarnings& k : kept)
        k.report(warnings);
    return values;
}

// The values of `values` at the rows given.
std::vector<double> values_at(const std::vector<double>& values,
                              const std::vector<std::int64_t>& rows)
{
    std::vector<double> taken;
    taken.reserve(rows.size());
    for (std::int64_t i : rows)
        taken.push_back(values[static_cast<std::size_t>(i)]);
    return taken;
}

// When every series has a calendar of one frequency: the values of each at the dates they all
// share, in place, and the calendar of those dates.
std::optional<Calendar> align_by_date(const std::string& folder, RegressionSeries& y,
                                      std::vector<RegressionSeries>& others)
{
    std::vector<RegressionSeries*> all = {&y};
    for (RegressionSeries& s : others)
        all.push_back(&s);
    std::vector<Calendar> calendars;
    std::vector<std::int64_t> counts;
    for (RegressionSeries* s : all) {
        const auto count = static_cast<std::int64_t>(s->values.size());
        std::optional<Calendar> c = read_calendar_beside(path_in(folder, s->name), count);
        if (!c)
            return std::nullopt;
        calendars.push_back(std::move(*c));
        counts.push_back(count);
    }
    std::vector<const Calendar*> pointers;
    for (const Calendar& c : calendars)
        pointers.push_back(&c);
    const std::optional<SharedDates> shared = shared_dates(pointers, counts);
    if (!shared)
        return std::nullopt;
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k]->values = values_at(all[k]->values, shared->rows[k]);
    const std::vector<std::int64_t>& rows = shared->rows[0];
    if (rows.empty())
        return calendar_part(calendars[0], 0, 0);
    if (calendars[0].regular()) // the shared periods of regular calendars follow one another
        return calendar_part(calendars[0], rows.front(), static_cast<std::int64_t>(rows.size()));
    Calendar dates;
    dates.frequency = Frequency::dates;
    for (std::int64_t i : rows)
        dates.dates.push_back(calendars[0].dates[static_cast<std::size_t>(i)]);
    return dates;
}

} // namespace

RegressionResult compute_regression_from_files(const std::string& folder,
                                               const std::string& dependent,
                                               const std::vector<std::string>& entries,
                                               const RegressionOptions& options,
                                               SeriesFileWarnings* warnings,
                                               const RegressionProgress& progress)
{
    std::vector<std::string> other_names;
    for (const std::string& entry : entries)
        if (entry != dependent)
            other_names.push_back(entry);

    RegressionResult refused;
    refused.correlation_only = options.correlation_only;
    refused.names = regression_column_names(dependent, other_names, options);
    refused.regressors = static_cast<int>(refused.names.size()) - 1;
    refused.intercept_column = options.intercept ? 1 : -1;
    refused.first_parameter = options.intercept ? 0 : 1;

    // Each file is read once, whole: its values are counted and kept together.
    RegressionSeries y{dependent, load_series_file(path_in(folder, dependent), warnings).values};
    std::vector<RegressionSeries> others;
    size_t n = y.values.size();
    step(progress);
    if (n > 0) {
        std::vector<std::string> paths;
        for (const std::string& name : other_names)
            paths.push_back(path_in(folder, name));
        std::vector<std::vector<double>> values = load_all(paths, warnings);
        for (size_t i = 0; i < other_names.size(); ++i) {
            others.push_back({other_names[i], std::move(values[i])});
            n = std::min(n, others.back().values.size());
        }
        refused.row_dates = align_by_date(folder, y, others);
        if (refused.row_dates)
            n = y.values.size();
        step(progress);
    }
    refused.observations = static_cast<int>(n);
    if (refused.regressors >= refused.observations)
        return refused;
    step(progress); // the dependent's values, read with its count
    step(progress); // the others' values
    RegressionResult result = compute_regression(y, others, options, progress);
    result.row_dates = std::move(refused.row_dates);
    return result;
}

} // namespace quilmor
