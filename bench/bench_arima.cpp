// Speed of the seasonal ARIMA fit: one exact likelihood, the airline model fitted and forecast,
// and the automatic order's exhaustive search, on airline-model series of 144, 10^4 and 10^6
// values (the search on 10^6 values takes minutes and is left to the command line:
// --benchmark_filter=automatic_order/1000000).
#include "timeseries/arima.h"
#include "timeseries/arima_forecast.h"
#include "timeseries/arima_search.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

// (1 - B)(1 - B^12) y_t = (1 - 0.4 B)(1 - 0.6 B^12) e_t, e_t ~ N(0, 0.037^2), from y = 5.
const std::vector<double>& airline_series(std::size_t n)
{
    static std::map<std::size_t, std::vector<double>> made;
    // A length seen for the first time inserts an empty vector here, which is then filled in
    // place; later calls return it as it is. The reference handed out stays valid when other
    // lengths are added, because std::map does not move its elements.
    std::vector<double>& y = made[n];
    if (!y.empty())
        return y;
    std::mt19937_64 gen(1949);
    std::normal_distribution<double> z(0, 0.037);
    // The first 200 values are generated and then dropped, so the flat start (x stays at 5 for t <
    // 13) and the first w, which lack their earlier shocks, do not reach the result.
    const std::size_t burn = 200;
    std::vector<double> e(n + burn), w(n + burn), x(n + burn, 5.0);
    for (std::size_t t = 0; t < n + burn; ++t) {
        e[t] = z(gen);
        // The two moving-average factors multiplied out: 1 - 0.4 B - 0.6 B^12 + 0.24 B^13, where
        // 0.24 = 0.4 x 0.6.
        w[t] = e[t] - (t >= 1 ? 0.4 * e[t - 1] : 0) - (t >= 12 ? 0.6 * e[t - 12] : 0) +
               (t >= 13 ? 0.24 * e[t - 13] : 0);
        // Undoes both differences: (1 - B)(1 - B^12) reaches back 1 + 12 = 13 values, so the
        // recursion can only begin at t = 13.
        if (t >= 13)
            x[t] = w[t] + x[t - 1] + x[t - 12] - x[t - 13];
    }
    y.assign(x.begin() + static_cast<std::ptrdiff_t>(burn), x.end());
    return y;
}

quilmor::ArimaOrder airline()
{
    quilmor::ArimaOrder o;
    o.d = o.q = o.seasonal_d = o.seasonal_q = 1;
    o.period = 12;
    return o;
}

void likelihood(benchmark::State& state)
{
    const std::vector<double>& y = airline_series(static_cast<std::size_t>(state.range(0)));
    // Differenced once, before the loop, so that the timing covers the likelihood alone.
    const std::vector<double> w = quilmor::difference_series(y, 1, 1, 12);
    quilmor::ArimaCoefficients c;
    // The coefficients that generated the series, with the signs they have in 1 - 0.4 B and 1 -
    // 0.6 B^12.
    c.ma = {-0.4};
    c.sma = {-0.6};
    for (auto _ : state)
        benchmark::DoNotOptimize(quilmor::arima_log_likelihood(w, airline(), c));
}

void airline_fit(benchmark::State& state)
{
    const std::vector<double>& y = airline_series(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const quilmor::ArimaFit fit = quilmor::fit_arima(y, airline());
        // The forecast is timed with the fit; 24 steps are two periods of 12.
        const quilmor::ArimaForecast f = quilmor::forecast_arima(y, fit, 24);
        if (fit.outcome != quilmor::ArimaOutcome::fitted || !f.ok)
            state.SkipWithError("the airline model was not fitted");
        // Each iteration overwrites the counters; the estimates can be held against the generating
        // -0.4 and -0.6.
        state.counters["theta"] = fit.coefficients.ma[0];
        state.counters["Theta"] = fit.coefficients.sma[0];
    }
}

void automatic_order(benchmark::State& state)
{
    const std::vector<double>& y = airline_series(static_cast<std::size_t>(state.range(0)));
    quilmor::ArimaOrder given;
    given.seasonal_d = 1;
    given.period = 12;
    for (auto _ : state) {
        const quilmor::ArimaSearch s = quilmor::search_arima_order(y, given, true);
        state.counters["fitted"] = double(s.fitted);
        state.counters["tried"] = double(s.candidates.size());
    }
}

} // namespace

BENCHMARK(likelihood)->Arg(144)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(airline_fit)->Arg(144)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
// One iteration is fixed because the library would otherwise choose the count itself and could
// repeat a long search.
BENCHMARK(automatic_order)->Arg(144)->Arg(10'000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(automatic_order)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
