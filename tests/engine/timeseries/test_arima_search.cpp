// Tests of the automatic order: the KPSS level statistic against its quadratic-form definition,
// its Bartlett truncation at the edges of the rounding, the differences it chooses, and the
// search's ranking against every candidate fitted here, and its progress.
#include "timeseries/arima_search.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

using namespace quilmor;

namespace {

std::vector<double> white_noise(std::size_t n, unsigned seed)
{
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> shock(0, 1);
    std::vector<double> x(n);
    for (double& v : x)
        v = shock(engine);
    return x;
}

std::vector<double> running_sum(std::vector<double> x)
{
    for (std::size_t t = 1; t < x.size(); ++t)
        x[t] += x[t - 1];
    return x;
}

// eta = (e' C' C e) / T^2 / (e' W e / T): C sums the first t values, W holds the Bartlett
// weights max(0, 1 - |i - j| / (l + 1)); e is x less its mean; all in long double.
long double kpss_by_quadratic_forms(const std::vector<double>& x, int lags)
{
    const std::size_t n = x.size();
    long double mean = 0;
    for (double v : x)
        mean += v;
    mean /= n;
    long double partial_sums = 0, long_run = 0;
    for (std::size_t t = 0; t < n; ++t) {
        long double s = 0;
        for (std::size_t i = 0; i <= t; ++i)
            s += x[i] - mean;
        partial_sums += s * s;
        for (std::size_t u = 0; u < n; ++u) {
            const long double gap = t > u ? t - u : u - t;
            const long double w = 1 - gap / (lags + 1);
            if (w > 0)
                long_run += w * (x[t] - mean) * (x[u] - mean);
        }
    }
    return partial_sums / ((long double)n * n) / (long_run / n);
}

} // namespace

class TestArimaSearch : public QObject {
    Q_OBJECT

  private slots:
    void bartlett_lags_are_exact();
    void kpss_is_its_quadratic_form();
    void kpss_chooses_the_differences();
    void search_ranks_every_candidate();
};

void TestArimaSearch::bartlett_lags_are_exact()
{
    // floor(4 (T / 100)^(1/4)): 4 (16)^(1/4) = 8 exactly at T = 1600, just below at 1599.
    const std::pair<std::size_t, int> cases[] = {
        {0, 0},    {1, 1},    {10, 2},    {24, 2},    {25, 2},     {99, 3},      {100, 4},
        {1599, 7}, {1600, 8}, {8100, 12}, {8099, 11}, {10000, 12}, {1000000, 40}};
    for (const auto& [t, lags] : cases)
        QVERIFY2(kpss_bartlett_lags(t) == lags, qPrintable(QString::number(t)));
}

void TestArimaSearch::kpss_is_its_quadratic_form()
{
    const std::vector<double> cases[] = {
        white_noise(40, 1),
        running_sum(white_noise(150, 2)),
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
    };
    for (const std::vector<double>& x : cases) {
        const double eta = kpss_level_statistic(x);
        const long double direct = kpss_by_quadratic_forms(x, kpss_bartlett_lags(x.size()));
        QVERIFY2(std::fabs(eta - double(direct)) <= 1e-12 * double(direct),
                 qPrintable(QString("%1 against %2").arg(eta).arg(double(direct))));
    }
    QVERIFY(std::isnan(kpss_level_statistic({1, 2})));
    QVERIFY(std::isnan(kpss_level_statistic(std::vector<double>(20, 3.0))));
}

void TestArimaSearch::kpss_chooses_the_differences()
{
    // Noise, a random walk and the sum of a random walk: 0, 1 and 2 differences; a seasonal
    // random walk after its seasonal difference: none.
    struct Case {
        std::vector<double> y;
        int seasonal_d, period, d;
    };
    std::vector<double> seasonal_walk = white_noise(300, 7);
    for (std::size_t t = 4; t < seasonal_walk.size(); ++t)
        seasonal_walk[t] += seasonal_walk[t - 4];
    const Case cases[] = {
        {white_noise(300, 3), 0, 0, 0},
        {running_sum(white_noise(300, 4)), 0, 0, 1},
        {running_sum(running_sum(white_noise(300, 5))), 0, 0, 2},
        {seasonal_walk, 1, 4, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> statistics;
        QCOMPARE(choose_differences(c.y, c.seasonal_d, c.period, statistics), c.d);
        QCOMPARE(statistics.size(), std::size_t(c.d + 1));
        for (int k = 0; k <= c.d; ++k) {
            const double eta =
                kpss_level_statistic(difference_series(c.y, k, c.seasonal_d, c.period));
            QCOMPARE(statistics[std::size_t(k)], eta);
            QCOMPARE(eta > kpss_level_critical_5, k < c.d);
        }
    }
}

void TestArimaSearch::search_ranks_every_candidate()
{
    const std::vector<double> y = running_sum(white_noise(50, 6));
    ArimaOrder given;
    given.d = 1;
    // The progress: one phase of one step per model, its steps adding up to it exactly.
    struct Steps : ProgressSink {
        std::vector<int> starts;
        int advanced = 0;
        bool in_order = true;
        void start(int total) override { starts.push_back(total); }
        void advance(int steps) override
        {
            in_order = in_order && steps >= 1 && starts.size() == 1;
            advanced += steps;
        }
    } steps;
    const ArimaSearch s = search_arima_order(y, given, false, &steps);
    QCOMPARE(steps.starts, std::vector<int>{int(s.candidates.size())});
    QCOMPARE(steps.advanced, int(s.candidates.size()));
    QVERIFY(steps.in_order);
    // p, q <= 5 with p + q <= 8: 36 pairs less (4, 5), (5, 4) and (5, 5).
    QCOMPARE(s.candidates.size(), std::size_t(33));
    QVERIFY(s.found);
    std::size_t fitted = 0;
    for (std::size_t i = 0; i < s.candidates.size(); ++i) {
        const ArimaCandidate& c = s.candidates[i];
        QCOMPARE(c.order.d, 1);
        QVERIFY(!c.order.mean);
        const ArimaFit fit = fit_arima(y, c.order);
        QCOMPARE(c.fitted, fit.outcome == ArimaOutcome::fitted);
        if (!c.fitted)
            continue;
        ++fitted;
        QCOMPARE(c.aicc, fit.aicc);
        if (i > 0)
            QVERIFY(s.candidates[i - 1].aicc <= c.aicc);
    }
    QCOMPARE(s.fitted, fitted);
    // The unfitted come last.
    for (std::size_t i = fitted; i < s.candidates.size(); ++i)
        QVERIFY(!s.candidates[i].fitted);
}

QTEST_APPLESS_MAIN(TestArimaSearch)
#include "test_arima_search.moc"
