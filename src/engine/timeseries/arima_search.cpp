// The choice of the differences by the KPSS level test and the exhaustive search of the
// model's order.
#include "timeseries/arima_search.h"

#include "threads/run_parts.h"
#include "timeseries/unit_root.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <limits>

namespace quilmor {

int kpss_bartlett_lags(std::size_t observations)
{
    // Cutting the count at INT_MAX keeps the cast in range, as bartlett_lags takes an int.
    return bartlett_lags(static_cast<int>(std::min<std::size_t>(observations, INT_MAX)));
}

double kpss_level_statistic(const std::vector<double>& x)
{
    // A NaN from here reads as "not rejected" in choose_differences and ends its loop.
    if (x.size() < 3)
        return std::numeric_limits<double>::quiet_NaN();
    // The level test of the unit-root tests; the others it runs cost a few passes more.
    const UnitRootTests tests = run_unit_root_tests(x.data(), x.size(), 0);
    return tests.kpss_level.defined ? tests.kpss_level.statistic
                                    : std::numeric_limits<double>::quiet_NaN();
}

int choose_differences(const std::vector<double>& y, int seasonal_d, int period,
                       std::vector<double>& statistics)
{
    // Emptied first, since entry d must belong to d differences even when the caller reuses the
    // vector.
    statistics.clear();
    for (int d = 0;; ++d) {
        const double eta = kpss_level_statistic(difference_series(y, d, seasonal_d, period));
        statistics.push_back(eta);
        // The negated test also stops on NaN, so a constant or too short series is differenced no
        // further. Statistics 1.2 and 0.2 give d = 1 with two entries. At d = 2 the answer is 2
        // whatever the statistic says, though it is still recorded.
        if (d >= 2 || !(eta > kpss_level_critical_5))
            return d;
    }
}

ArimaSearch search_arima_order(const std::vector<double>& y, ArimaOrder order, bool choose_d,
                               ProgressSink* progress)
{
    ArimaSearch search;
    const bool seasonal = order.period > 1;
    // A period of 0 or 1 means no season. D goes to zero with it, or it would still count in the
    // differencing and in the choice of the mean below.
    if (!seasonal) {
        order.period = 0;
        order.seasonal_d = 0;
    }
    if (choose_d)
        order.d = choose_differences(y, order.seasonal_d, order.period, search.kpss_statistics);
    search.d = order.d;
    // Set only after d is final, because the mean depends on the total number of differences.
    order.mean = order.d + order.seasonal_d == 0;
    const int seasonal_most = seasonal ? 2 : 0;
    for (int p = 0; p <= 5; ++p)
        for (int q = 0; q <= 5; ++q)
            for (int sp = 0; sp <= seasonal_most; ++sp)
                for (int sq = 0; sq <= seasonal_most; ++sq) {
                    // Without a season this leaves 33 of the 36 pairs (p, q), dropping (4,5),
                    // (5,4) and (5,5). With one, 228 of 324 models remain.
                    if (p + q + sp + sq > 8)
                        continue;
                    ArimaCandidate c;
                    c.order = order;
                    c.order.p = p;
                    c.order.q = q;
                    c.order.seasonal_p = sp;
                    c.order.seasonal_q = sq;
                    search.candidates.push_back(c);
                }
    // The largest models first, so that the threads end together.
    std::stable_sort(search.candidates.begin(), search.candidates.end(),
                     [](const ArimaCandidate& a, const ArimaCandidate& b) {
                         // The order stands for the cost of a fit, in which a seasonal term weighs
                         // five more than its coefficient: P + Q = 2 adds 10.
                         return arima_coefficient_count(a.order) +
                                    5 * (a.order.seasonal_p + a.order.seasonal_q) >
                                arima_coefficient_count(b.order) +
                                    5 * (b.order.seasonal_p + b.order.seasonal_q);
                     });
    // Taking `next` and raising it is one atomic step, so each candidate goes to a single thread,
    // which writes its result without a lock.
    std::atomic<std::size_t> next{0}, done{0};
    // The calling thread reports the models that every thread has finished, and the rest once
    // all have ended; the sink need not be safe across threads.
    const int total = static_cast<int>(search.candidates.size());
    int reported = 0;
    // Advances by the difference since the last report: with 5 reported and 9 done, one call
    // passes 4.
    const auto report = [&] {
        const int now = static_cast<int>(done.load());
        if (progress != nullptr && now > reported) {
            progress->advance(now - reported);
            reported = now;
        }
    };
    if (progress != nullptr)
        progress->start(total);
    const std::size_t threads = thread_count(16);
    run_parts(std::min(threads, search.candidates.size()), [&](std::size_t part) {
        for (std::size_t i = next++; i < search.candidates.size(); i = next++) {
            ArimaCandidate& c = search.candidates[i];
            const ArimaFit fit = fit_arima(y, c.order);
            // A fit whose AICc is not finite counts as not fitted. A NaN must not reach the
            // ranking below, whose comparison would no longer be a consistent order.
            c.fitted = fit.outcome == ArimaOutcome::fitted && std::isfinite(fit.aicc);
            c.aicc = c.fitted ? fit.aicc : std::numeric_limits<double>::infinity();
            // Failed fits count too, so that the progress reaches its total.
            ++done;
            if (part == 0)
                report();
        }
    });
    // Part 0 may run out of models while other threads still fit theirs; this reports what they
    // finished afterwards.
    report();
    std::stable_sort(search.candidates.begin(), search.candidates.end(),
                     [](const ArimaCandidate& a, const ArimaCandidate& b) {
                         // Models not fitted go last; they share an infinite AICc, so the
                         // coefficient count alone orders them.
                         if (a.fitted != b.fitted)
                             return a.fitted;
                         if (a.aicc != b.aicc)
                             return a.aicc < b.aicc;
                         return arima_coefficient_count(a.order) < arima_coefficient_count(b.order);
                     });
    for (const ArimaCandidate& c : search.candidates)
        search.fitted += c.fitted ? 1 : 0;
    search.found = search.fitted > 0;
    return search;
}

} // namespace quilmor
