// The correlogram table and its report.
#include "timeseries/correlogram_table.h"

#include "files/c_format.h"
#include "timeseries/partial_autocorrelation.h"
#include "timeseries/report_numbers.h"

#include <boost/math/distributions/chi_squared.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quilmor {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

double chi_squared_upper_tail(double q, int degrees)
{
    // Boost raises a domain error for such arguments. An infinite Q has no tail left and gives 0;
    // NaN and negative values give NaN.
    if (!std::isfinite(q) || q < 0)
        return std::isinf(q) && q > 0 ? 0.0 : not_a_number;
    const boost::math::chi_squared_distribution<double> chi(degrees);
    // The complement computes the upper tail directly, so that a tiny p-value keeps digits which 1
    // - cdf would lose.
    return boost::math::cdf(boost::math::complement(chi, q));
}

} // namespace

int proposed_correlogram_lags(int n)
{
    if (n < 2)
        return 0;
    // For n = 200, 10 log10 n is 23.01 and gives 23 lags. For n = 8 it gives 9, raised to 10 and
    // then cut to n - 1 = 7.
    const int by_length = static_cast<int>(std::floor(10 * std::log10(static_cast<double>(n))));
    return std::min(n - 1, std::max(10, by_length));
}

int most_correlogram_lags(int n)
{
    // The partial autocorrelations set the limit, as the table holds one for each of its lags.
    return partial_autocorrelation_lags(n);
}

CorrelogramTable compute_correlogram_table(std::span<const double> r, int n, int lags)
{
    CorrelogramTable table;
    table.observations = n;
    // Everything below uses the lags after this cut, so r needs only that many entries and r_0.
    table.lags = std::clamp(lags, 0, most_correlogram_lags(n));
    const std::size_t count = static_cast<std::size_t>(table.lags) + 1;
    table.acf.assign(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(count));
    table.pacf = compute_partial_autocorrelation(r, table.lags);
    table.ljung_box_q.assign(count, 0.0);
    table.ljung_box_p_value.assign(count, not_a_number);
    const long double nn = n;
    // The sum runs on from lag to lag, so each Q_k costs one more term. With N = 100, r_1 = 0.2
    // and r_2 = 0.1, Q_1 = 10200 * 0.04 / 99 = 4.12 and Q_2 = 4.12 + 10200 * 0.01 / 98 = 5.16. A
    // NaN among the r_k makes that Q and those after it NaN, and their p-values with them.
    long double sum = 0;
    for (std::size_t k = 1; k < count; ++k) {
        const long double rk = r[k];
        sum += rk * rk / (nn - static_cast<long double>(k));
        table.ljung_box_q[k] = static_cast<double>(nn * (nn + 2) * sum);
        table.ljung_box_p_value[k] =
            chi_squared_upper_tail(table.ljung_box_q[k], static_cast<int>(k));
    }
    // Lag 0 has no test, and the 0 it was filled with could pass for a statistic.
    table.ljung_box_q[0] = not_a_number;
    return table;
}

ResultDescription describe_correlogram_table(const CorrelogramTable& table,
                                             const std::string& series_name)
{
    ResultDescription d;
    d.word = correlogram_result_word;
    d.report_name = correlogram_report_name;
    // For N = 100 the band is 0.2. Without observations it is NaN, and as comparisons with NaN are
    // false, no value gets a star.
    const double band = table.observations > 0
                            ? 2 / std::sqrt(static_cast<double>(table.observations))
                            : not_a_number;
    std::string& out = d.report;
    out += "Tabella dei correlogrammi\r\n";
    if (!series_name.empty())
        c_append(out, "Serie: %s\r\n", series_name.c_str());
    c_append(out, "Osservazioni N = %i, ritardi k = 1 ... %i\r\n", table.observations, table.lags);
    out += "r_k: autocorrelazione, somma su t > k di (x_t - m)(x_{t-k} - m) divisa per la somma "
           "dei quadrati degli scarti (m la media)\r\n";
    out += "phi_kk: autocorrelazione parziale, dalle r_k con la ricorsione di Durbin-Levinson\r\n";
    out += "Q_k: statistica di Ljung-Box, N (N + 2) somma per j = 1 ... k di r_j^2 / (N - j)\r\n";
    out += "p-value: P(chi quadrato con k gradi di liberta' > Q_k)\r\n";
    out += "Banda: +-2/sqrt(N) = +-";
    append_report_number(out, band);
    out += "; * segna |r_k| o |phi_kk| fuori banda\r\n\r\n";
    out += "Ritardo\t         r_k\t      phi_kk\t         Q_k\t     p-value\r\n";
    for (std::size_t k = 1; k <= static_cast<std::size_t>(table.lags); ++k) {
        // Seven places match the width of the heading "Ritardo".
        c_append(out, "%7zu", k);
        const double values[] = {table.acf[k], table.pacf[k], table.ljung_box_q[k],
                                 table.ljung_box_p_value[k]};
        // The position decides the format: the first three values are plain numbers and the fourth
        // is a probability.
        for (std::size_t i = 0; i < 4; ++i) {
            out += '\t';
            if (i < 3)
                append_report_column(out, values[i]);
            else
                append_report_probability(out, values[i]);
            // Only the two correlations are held against the band. The blank in place of a star
            // keeps the columns aligned, and a NaN gets the blank too.
            if (i < 2)
                out += std::fabs(values[i]) > band ? "*" : " ";
        }
        out += "\r\n";
    }
    // A constant series has no variance to divide by, which shows as a NaN at lag 1. Checking the
    // lags first ensures that entry 1 exists.
    if (table.lags > 0 && std::isnan(table.acf[1]))
        out += "\r\nSerie costante: le autocorrelazioni non sono definite.\r\n";

    d.keys.push_back({"lags", static_cast<double>(table.lags), {}});
    // The keys run sequence by sequence, all lags of acf before those of pacf, while the report
    // runs lag by lag. The pointers refer to the caller's table, so nothing is copied.
    const struct {
        const char* key;
        const std::vector<double>* values;
    } sequences[] = {{"acf", &table.acf},
                     {"pacf", &table.pacf},
                     {"ljung_box_q", &table.ljung_box_q},
                     {"ljung_box_p_value", &table.ljung_box_p_value}};
    for (const auto& sequence : sequences)
        for (std::size_t k = 1; k <= static_cast<std::size_t>(table.lags); ++k)
            d.keys.push_back({indexed_key(sequence.key, k), (*sequence.values)[k], {}});
    return d;
}

} // namespace quilmor
