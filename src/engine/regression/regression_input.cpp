// Counting and reading the series files of a regression run.
#include "regression/regression_input.h"

#include "files/series_file.h"

#include <algorithm>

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
        progress();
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
    RegressionSeries y{dependent, load_series_values(path_in(folder, dependent), warnings)};
    std::vector<RegressionSeries> others;
    size_t n = y.values.size();
    step(progress);
    if (n > 0) {
        for (const std::string& name : other_names) {
            others.push_back({name, load_series_values(path_in(folder, name), warnings)});
            n = std::min(n, others.back().values.size());
        }
        step(progress);
    }
    refused.observations = static_cast<int>(n);
    if (refused.regressors >= refused.observations)
        return refused;
    step(progress); // the dependent's values, read with its count
    step(progress); // the others' values
    return compute_regression(y, others, options, progress);
}

} // namespace quilmor
