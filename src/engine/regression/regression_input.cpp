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

    int n = count_series_file(path_in(folder, dependent), warnings);
    step(progress);
    if (n > 0) {
        for (const std::string& name : other_names)
            n = std::min(n, count_series_file(path_in(folder, name), warnings));
        step(progress);
    }
    refused.observations = n;
    if (refused.regressors >= n)
        return refused;

    RegressionSeries y{dependent, std::vector<double>(static_cast<size_t>(n))};
    read_series_file(path_in(folder, dependent), y.values.data(), n);
    step(progress);
    std::vector<RegressionSeries> others;
    for (const std::string& name : other_names) {
        others.push_back({name, std::vector<double>(static_cast<size_t>(n))});
        read_series_file(path_in(folder, name), others.back().values.data(), n);
    }
    step(progress);
    return compute_regression(y, others, options, progress);
}

} // namespace quilmor
