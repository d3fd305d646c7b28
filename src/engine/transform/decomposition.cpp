// The classical decomposition, the answers of the decomposition's prompts and its description.
#include "transform/decomposition.h"

#include "files/huge_pages.h"
#include "transform/answers.h"
#include "transform/moving_average.h"
#include "transform/stl.h"

#include <cmath>
#include <limits>

namespace quilmor {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The first character other than a blank or a tab, 0 when there is none.
char first_letter(std::string_view answer)
{
    // Only blanks and tabs are skipped. An answer that is empty or made of them alone gives '\0',
    // which matches no letter the callers test for.
    const std::size_t at = answer.find_first_not_of(" \t");
    return at == std::string_view::npos ? '\0' : answer[at];
}

} // namespace

const char* decomposition_refusal_message(DecompositionRefusal refusal)
{
    // There is no default label, so a compiler that checks enum switches can point out a refusal
    // added without a text. The result is never null.
    switch (refusal) {
    case DecompositionRefusal::period_not_valid:
        return "Il periodo deve essere un numero intero maggiore di 1!";
    case DecompositionRefusal::series_too_short:
        return "La serie è troppo corta: servono almeno due periodi completi!";
    case DecompositionRefusal::method_not_known:
        return "Metodo sconosciuto: rispondere C (classica) o S (STL)!";
    case DecompositionRefusal::seasonal_window_not_valid:
        return "La finestra stagionale deve essere un numero intero dispari non minore di 7, "
               "oppure P!";
    case DecompositionRefusal::none:
        break;
    }
    return "";
}

DecompositionRefusal read_period_answer(std::string_view answer, std::size_t n, std::size_t& period)
{
    const long long p = read_integer_answer(answer);
    // Negative numbers and text without digits (read as 0) end here, which makes the unsigned cast
    // below valid.
    if (p < 2)
        return DecompositionRefusal::period_not_valid;
    // Dividing n avoids the overflow that 2 * p could cause. With n = 25 the largest period
    // accepted is 12. `period` is written only on success.
    if (static_cast<unsigned long long>(p) > n / 2)
        return DecompositionRefusal::series_too_short;
    period = static_cast<std::size_t>(p);
    return DecompositionRefusal::none;
}

DecompositionRefusal read_method_answer(std::string_view answer, DecompositionMethod& method)
{
    // Only the first letter counts, so "classica" and "stl" work as well as C and S. A refusal
    // leaves `method` untouched.
    switch (first_letter(answer)) {
    case 'C':
    case 'c':
        method = DecompositionMethod::classical;
        return DecompositionRefusal::none;
    case 'S':
    case 's':
        method = DecompositionMethod::stl;
        return DecompositionRefusal::none;
    default:
        return DecompositionRefusal::method_not_known;
    }
}

DecompositionRefusal read_seasonal_window_answer(std::string_view answer,
                                                 std::optional<std::size_t>& window)
{
    const char letter = first_letter(answer);
    // The letter has to be looked at before the number, because read_integer_answer would turn "P"
    // into 0 and the answer would be refused.
    if (letter == 'P' || letter == 'p') {
        window.reset();
        return DecompositionRefusal::none;
    }
    const long long w = read_integer_answer(answer);
    // 7 and 9 pass, 5 and 8 do not. Only the leading integer is read, so "7.5" counts as 7.
    if (w < 7 || w % 2 == 0)
        return DecompositionRefusal::seasonal_window_not_valid;
    window = static_cast<std::size_t>(w);
    return DecompositionRefusal::none;
}

void classical_decomposition(const double* y, std::size_t n, std::size_t period, double* trend,
                             double* seasonal, double* remainder)
{
    const std::size_t half = period / 2;
    // The moving average has no value for the first and last `half` times, so the fill must come
    // first: those places keep their nan. With n = 8 and period 4, trend[2] to trend[5] receive
    // numbers.
    std::fill(trend, trend + n, not_a_number);
    centred_moving_average(y, n, period, trend + half);
    std::vector<long double> sums(period, 0.0L);
    std::vector<std::size_t> counts(period, 0);
    for (std::size_t t = 0; t < n; ++t) {
        const double detrended = y[t] - trend[t];
        // A nan in the trend or in the series carries into the difference, so this one test drops
        // both the ends and missing values. In the example above t = 2, 3, 4, 5 feed positions 2,
        // 3, 0, 1.
        if (!std::isnan(detrended)) {
            sums[t % period] += detrended;
            ++counts[t % period];
        }
    }
    std::vector<long double> figure(period);
    long double total = 0;
    for (std::size_t j = 0; j < period; ++j) {
        // With n >= 2 p and no nan in the series every position has at least one value. A position
        // left without any gets nan, which passes through `total` to `centre` and so to the whole
        // seasonal component and remainder.
        figure[j] = counts[j] > 0 ? sums[j] / static_cast<long double>(counts[j])
                                  : static_cast<long double>(not_a_number);
        total += figure[j];
    }
    // Subtracting the mean makes the figures sum to zero: 3, 1, -1, 1 have mean 1 and become 2, 0,
    // -2, 0.
    const long double centre = total / static_cast<long double>(period);
    for (std::size_t t = 0; t < n; ++t) {
        // The seasonal component is filled at the ends too, while the remainder takes the trend's
        // nan there.
        seasonal[t] = static_cast<double>(figure[t % period] - centre);
        remainder[t] = y[t] - trend[t] - seasonal[t];
    }
}

Decomposition decompose_series(std::span<const double> values, std::size_t period,
                               DecompositionMethod method,
                               std::optional<std::size_t> seasonal_window)
{
    const std::size_t n = values.size();
    Decomposition d;
    d.period = period;
    d.method = method;
    // The reservation precedes resize, which writes every element and would otherwise allocate the
    // storage itself. Both methods then write through raw pointers, so all three vectors must
    // already hold n values.
    for (std::vector<double>* component : {&d.trend, &d.seasonal, &d.remainder}) {
        reserve_on_huge_pages(*component, n);
        component->resize(n);
    }
    if (method == DecompositionMethod::classical)
        classical_decomposition(values.data(), n, period, d.trend.data(), d.seasonal.data(),
                                d.remainder.data());
    else
        stl_decompose(values.data(), n, stl_parameters(n, period, seasonal_window), d.trend.data(),
                      d.seasonal.data(), d.remainder.data());
    return d;
}

std::array<std::string, 3> decomposition_file_names(const std::string& series_name)
{
    // Without a dot rfind gives npos and the whole name is kept; "a.b.DAT" becomes "a.b", and
    // ".DAT" leaves nothing, so "SERIE" is used.
    std::string stem = series_name.substr(0, series_name.rfind('.'));
    if (stem.empty())
        stem = "SERIE";
    return {stem + "_TREND.DAT", stem + "_STAG.DAT", stem + "_RES.DAT"};
}

ResultDescription describe_decomposition(const Decomposition& decomposition)
{
    ResultDescription result;
    result.word = "decomposition";
    const std::size_t n = decomposition.trend.size();
    // Two keys for period and method plus three per value, for example 11 for n = 3. The trend's
    // length serves for all three components, which decompose_series makes equally long.
    result.keys.reserve(2 + 3 * n);
    result.keys.push_back({"period", static_cast<double>(decomposition.period), {}});
    result.keys.push_back(
        {"method", 0, decomposition.method == DecompositionMethod::stl ? "STL" : "classical"});
    for (std::size_t i = 0; i < n; ++i) {
        result.keys.push_back({indexed_key("trend", i), decomposition.trend[i], {}});
        result.keys.push_back({indexed_key("seasonal", i), decomposition.seasonal[i], {}});
        result.keys.push_back({indexed_key("remainder", i), decomposition.remainder[i], {}});
    }
    return result;
}

} // namespace quilmor
