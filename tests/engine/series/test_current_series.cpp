// Tests of the current series: replacing its values (revision, caches, derived arrays and their
// storage), its analysis against the definitions of the statistics, autocorrelation, spectrum and
// wave ranking computed here in long double, and the series with no values.
#include "series/current_series.h"

#include "support/memory_limit.h"
#include "support/processors.h"

#include <QtTest>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

using namespace quilmor;

namespace {

using Series = std::vector<double>;

constexpr SeriesCache every_cache[] = {SeriesCache::line_pyramid, SeriesCache::spectrum_pyramid,
                                       SeriesCache::histogram_summary, SeriesCache::radial_trace,
                                       SeriesCache::correlogram_trace};

// Asks for every cache, so that each is built for the current revision.
void build_every_cache(CurrentSeries& series)
{
    (void)series.line_pyramid();
    (void)series.spectrum_pyramid();
    (void)series.histogram_summary();
    (void)series.radial_trace();
    (void)series.correlogram_trace();
}

class CountingProgress : public ProgressSink {
  public:
    std::vector<int> totals;
    std::vector<int> steps;
    void start(int total) override
    {
        totals.push_back(total);
        steps.push_back(0);
    }
    void advance(int count) override
    {
        if (!steps.empty())
            steps.back() += count;
    }
};

// The analysis by its definitions: the mean m and Q = sum (x - m)^2, r_k = sum over t >= k of
// (x_t - m)(x_{t-k} - m) / Q, S_i = 0.5 + sum over j = 1 .. n-1 of r_j cos(i 2 pi j / n).
struct Definitions {
    long double mean = 0;
    long double q = 0;
    std::vector<long double> r;
    std::vector<long double> s;
};

Definitions define(const Series& x)
{
    Definitions d;
    const std::size_t n = x.size();
    for (double v : x)
        d.mean += v;
    d.mean /= n;
    for (double v : x)
        d.q += (v - d.mean) * (v - d.mean);
    d.r.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t t = k; t < n; ++t)
            d.r[k] += (x[t] - d.mean) * (x[t - k] - d.mean);
        d.r[k] /= d.q;
    }
    const long double omega = 2 * std::numbers::pi_v<long double> / n;
    for (std::size_t i = 1; i <= n / 2; ++i) {
        long double sum = 0.5L;
        for (std::size_t j = 1; j < n; ++j)
            sum += d.r[j] * std::cos(static_cast<long double>(i) * omega * j);
        d.s.push_back(sum);
    }
    return d;
}

} // namespace

class TestCurrentSeries : public QObject {
    Q_OBJECT

  private slots:
    void replace_takes_the_values_and_renews_the_revision_and_caches()
    {
        CurrentSeries series;
        Series first{4, 8, 15, 16, 23, 42, 7, 1};
        const double* storage = first.data();
        QVERIFY(series.replace(std::move(first)));
        QCOMPARE(series.values().data(), storage); // taken over, not copied
        series.analyse();
        series.set_line_zoom({2, 3});
        build_every_cache(series);
        for (SeriesCache cache : every_cache)
            QVERIFY(series.holds(cache));
        QCOMPARE(series.line_pyramid().size(), std::size_t(8));
        QCOMPARE(series.histogram_summary().n, 8);

        const std::uint64_t before = series.revision();
        QVERIFY(series.replace(Series{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        QVERIFY(series.revision() != before);
        QCOMPARE(series.line_zoom().count, std::int64_t(0));
        for (SeriesCache cache : every_cache)
            QVERIFY(!series.holds(cache));
        // Built again, they are the new values'.
        series.analyse();
        QCOMPARE(series.line_pyramid().size(), std::size_t(12));
        QCOMPARE(series.spectrum_pyramid().size(), std::size_t(6));
        QCOMPARE(series.histogram_summary().n, 12);
        QCOMPARE(series.histogram_summary().location.maximum, 12.0);
    }

    void the_revision_changes_with_every_change_of_the_values_or_their_analysis()
    {
        CurrentSeries series;
        std::vector<std::uint64_t> seen{series.revision()};
        QVERIFY(series.replace(Series{1, 3, 2}));
        seen.push_back(series.revision());
        series.analyse();
        seen.push_back(series.revision());
        series.clear();
        seen.push_back(series.revision());
        QVERIFY(series.replace(Series{1, 3, 2}));
        seen.push_back(series.revision());
        // The same values again are another revision: nothing built for the first one is kept.
        for (std::size_t i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i] > seen[i - 1]);
        // Asking for a cache or moving the zoom is no change of the values.
        const std::uint64_t now = series.revision();
        build_every_cache(series);
        series.set_line_zoom({0, 2});
        QCOMPARE(series.revision(), now);
    }

    void clearing_the_zoom_and_caches_keeps_the_values()
    {
        CurrentSeries series;
        QVERIFY(series.replace(Series{5, 1, 4, 2, 3, 0}));
        series.analyse();
        const Series values(series.values().begin(), series.values().end());
        const std::uint64_t revision = series.revision();
        series.set_line_zoom({1, 2});
        build_every_cache(series);
        series.clear_zoom_and_caches();
        for (SeriesCache cache : every_cache)
            QVERIFY(!series.holds(cache));
        QCOMPARE(series.line_zoom().count, std::int64_t(0));
        QCOMPARE(Series(series.values().begin(), series.values().end()), values);
        QCOMPARE(series.revision(), revision);
        QCOMPARE(series.line_pyramid().size(), values.size());
    }

    void analyse_follows_the_definitions_data()
    {
        QTest::addColumn<Series>("x");
        QTest::newRow("rising, odd length") << Series{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("mixed signs, even length") << Series{3, -1, 4, 1, -5, 9, 2, 6};
        Series monthly;
        for (int i = 0; i < 36; ++i)
            monthly.push_back(100 + 10 * std::sin(i * std::numbers::pi / 6) + (i % 5) * 0.25);
        QTest::newRow("a yearly cycle of months") << monthly;
        QTest::newRow("two values") << Series{2.5, -0.5};
    }

    void analyse_follows_the_definitions()
    {
        QFETCH(Series, x);
        const std::size_t n = x.size();
        const Definitions d = define(x);
        CurrentSeries series;
        QVERIFY(series.replace(Series(x)));
        CountingProgress progress;
        series.analyse(&progress);

        const SeriesStatistics& s = series.statistics();
        QCOMPARE(s.minimum, *std::min_element(x.begin(), x.end()));
        QCOMPARE(s.maximum, *std::max_element(x.begin(), x.end()));
        QCOMPARE(s.range, s.maximum - s.minimum);
        QVERIFY(std::fabs(s.mean - static_cast<double>(d.mean)) <=
                1e-13 * std::fabs(s.mean) + 1e-15);
        QVERIFY(std::fabs(s.sum_sq_dev - static_cast<double>(d.q)) <= 1e-12 * s.sum_sq_dev);
        QVERIFY(std::fabs(s.variance - static_cast<double>(d.q / (n - 1))) <= 1e-12 * s.variance);

        QCOMPARE(series.autocorrelation().size(), n);
        QCOMPARE(series.spectrum().size(), n / 2);
        QCOMPARE(series.wave_indices().size(), n / 2);
        QCOMPARE(series.spectrum_points(), static_cast<int>(n / 2));
        QCOMPARE(series.angular_step(), 2 * std::numbers::pi / static_cast<double>(n));
        QCOMPARE(series.spectrum_layout().point_count, series.spectrum_points());
        QCOMPARE(series.spectrum_layout().angular_step, series.angular_step());
        for (std::size_t k = 0; k < n; ++k)
            QVERIFY2(std::fabs(series.autocorrelation()[k] - static_cast<double>(d.r[k])) <= 1e-12,
                     qPrintable(QString("lag %1").arg(k)));
        for (std::size_t i = 0; i < n / 2; ++i)
            QVERIFY2(std::fabs(series.spectrum()[i] - static_cast<double>(d.s[i])) <= 1e-10,
                     qPrintable(QString("frequency %1").arg(i + 1)));

        // The waves: every index 1 .. n/2 once, ranked by ascending strength.
        std::vector<std::int32_t> waves(series.wave_indices().begin(), series.wave_indices().end());
        std::vector<std::int32_t> sorted = waves;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            QCOMPARE(sorted[i], static_cast<std::int32_t>(i + 1));
        for (std::size_t i = 1; i < waves.size(); ++i)
            QVERIFY(d.s[static_cast<std::size_t>(waves[i - 1] - 1)] <=
                    d.s[static_cast<std::size_t>(waves[i] - 1)] + 1e-10);

        // Two phases: the lags, then the frequencies.
        QCOMPARE(progress.totals, (std::vector<int>{static_cast<int>(n), static_cast<int>(n / 2)}));
        QCOMPARE(progress.steps, progress.totals);
    }

    // A series long enough for the Fourier path gives, bit for bit, what the analysis functions
    // give on their own (in storage of their own), and a second analysis of the same values the
    // same again: on lengths whose transforms run in the autocorrelation's storage (fresh, or cut
    // from a longer series' arrays; some transformed in four steps on threads) and on lengths
    // where they do not. Besides smooth lengths: the chirp-z transform on pairs of values (2062 =
    // 2 x 1031, 80018 = 2 x 40009, 78126 = 6 x 13021), on sub-series (2101 = 11 x 191, 2465 =
    // 5 x 17 x 29, 101169 = 81 x 1249 in 27; 2109 = 3 x 703 and 135021 = 3 x 45007 in three,
    // whose work reaches past the lags' room) and on the whole series (the primes 2053 and
    // 65537).
    void analyse_gives_what_the_analysis_functions_give()
    {
        CurrentSeries series;
        std::uint64_t state = 12345;
        for (const int n : {6000, direct_sums_limit + 1001, 3000, 1 << 17, 101169, 80018, 78126,
                            65537, 1 << 16, 135021, 2062, 2101, 2109, 2465, 2053}) {
            Series x(static_cast<std::size_t>(n));
            for (double& v : x) {
                state = state * 6364136223846793005u + 1442695040888963407u;
                v = static_cast<double>(state >> 40) / 1024.0 - 8000.0;
            }
            const SeriesStatistics stats = compute_statistics(x.data(), n);
            std::vector<double> r(x.size());
            std::vector<double> s(x.size() / 2);
            std::vector<int> waves(x.size() / 2);
            const SpectrumLayout layout = compute_autocorrelation_spectrum(
                x.data(), stats, r.data(), s.data(), waves.data(), n);

            QVERIFY(series.replace(Series(x)));
            for (int pass = 0; pass < 2; ++pass) {
                series.analyse();
                QVERIFY(std::memcmp(&series.statistics(), &stats, sizeof stats) == 0);
                QVERIFY(std::memcmp(series.autocorrelation().data(), r.data(),
                                    r.size() * sizeof(double)) == 0);
                QVERIFY(std::memcmp(series.spectrum().data(), s.data(),
                                    s.size() * sizeof(double)) == 0);
                QVERIFY(std::equal(waves.begin(), waves.end(), series.wave_indices().begin(),
                                   series.wave_indices().end()));
                QCOMPARE(series.spectrum_points(), layout.point_count);
                QCOMPARE(series.angular_step(), layout.angular_step);
            }
        }
    }

    // The analysis gives the same bits on one processor as on every processor of the machine:
    // the transforms of a length are planned the same way however many processors the program
    // may run on (a program started under taskset or in a limited container). Each length is
    // analysed once on one processor and once on all, a length of other transforms between them
    // so that its transforms are planned afresh.
    void analysis_is_the_same_on_any_processors()
    {
        if (allowed_processors().size() < 2)
            QSKIP("one processor: nothing to compare");
        std::uint64_t state = 777;
        for (const int n : {100000, 999999, 1 << 20}) {
            Series x(static_cast<std::size_t>(n));
            double walk = 0;
            for (double& v : x) {
                state = state * 6364136223846793005u + 1442695040888963407u;
                walk += static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
                v = walk;
            }
            CurrentSeries on_one, on_every, between;
            QVERIFY(on_one.replace(Series(x)));
            QVERIFY(on_every.replace(Series(x)));
            QVERIFY(between.replace(Series(x.begin(), x.begin() + n / 2 + 1)));
            OnProcessors limited(1);
            QVERIFY(limited.ok());
            on_one.analyse();
            QVERIFY(limited.restore());
            between.analyse();
            on_every.analyse();
            QVERIFY(std::memcmp(on_one.autocorrelation().data(), on_every.autocorrelation().data(),
                                x.size() * sizeof(double)) == 0);
            QVERIFY(std::memcmp(on_one.spectrum().data(), on_every.spectrum().data(),
                                x.size() / 2 * sizeof(double)) == 0);
            QVERIFY(std::equal(on_one.wave_indices().begin(), on_one.wave_indices().end(),
                               on_every.wave_indices().begin(), on_every.wave_indices().end()));
        }
    }

    void a_shorter_series_keeps_its_derived_arrays_in_place()
    {
        CurrentSeries series;
        QVERIFY(series.replace(Series{1, 4, 9, 16, 25, 36, 49, 64, 81, 100}));
        series.analyse();
        const double* autocorrelation = series.autocorrelation().data();
        const double* spectrum = series.spectrum().data();
        const std::int32_t* waves = series.wave_indices().data();
        // The first differences, as the command takes them.
        QVERIFY(series.replace(Series{3, 5, 7, 9, 11, 13, 15, 17, 19}));
        QCOMPARE(series.size(), 9);
        QCOMPARE(series.autocorrelation().data(), autocorrelation);
        QCOMPARE(series.spectrum().data(), spectrum);
        QCOMPARE(series.wave_indices().data(), waves);
        QCOMPARE(series.autocorrelation().size(), std::size_t(9));
        QCOMPARE(series.spectrum().size(), std::size_t(4));
        QCOMPARE(series.wave_indices().size(), std::size_t(4));
        // A longer one gets arrays of its own length.
        QVERIFY(series.replace(Series(25, 1.0)));
        QCOMPARE(series.autocorrelation().size(), std::size_t(25));
        QCOMPARE(series.spectrum().size(), std::size_t(12));
        QCOMPARE(series.wave_indices().size(), std::size_t(12));
    }

    void an_empty_series()
    {
        CurrentSeries series;
        QVERIFY(series.empty());
        QCOMPARE(series.size(), 0);
        QVERIFY(series.values().empty());
        QVERIFY(series.autocorrelation().empty());
        QVERIFY(series.spectrum().empty());
        QVERIFY(series.wave_indices().empty());
        series.analyse(); // nothing to analyse
        QCOMPARE(series.line_pyramid().size(), std::size_t(0));
        QCOMPARE(series.spectrum_pyramid().size(), std::size_t(0));
        QCOMPARE(series.histogram_summary().n, 0);

        // No values is no series to install: refused, and nothing changes.
        QVERIFY(series.replace(Series{2, 4, 6, 8}));
        series.analyse();
        series.set_difference_order(1);
        const std::uint64_t revision = series.revision();
        QVERIFY(!series.replace(Series{}));
        QCOMPARE(series.size(), 4);
        QCOMPARE(series.revision(), revision);

        // Cleared: no values and no arrays, their memory given back; the last analysis's
        // statistics and the difference order stay.
        series.clear();
        QVERIFY(series.empty());
        QVERIFY(series.autocorrelation().empty());
        QVERIFY(series.spectrum().empty());
        QVERIFY(series.wave_indices().empty());
        QVERIFY(series.revision() != revision);
        QCOMPARE(series.statistics().mean, 5.0);
        QCOMPARE(series.difference_order(), 1);
        QCOMPARE(series.line_pyramid().size(), std::size_t(0));
        QCOMPARE(series.histogram_summary().n, 0);
    }

    // Cleared, a long series gives its storage back at once (large blocks are mapped on their
    // own, and unmapped when freed), so that the next one is never held beside it.
    void clearing_gives_the_storage_back()
    {
#if defined(QUILMOR_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer keeps the storage of its own allocator out of malloc's counts");
#endif
        const std::size_t n = std::size_t(1) << 23; // 64 MB of values
        CurrentSeries series;
        const std::size_t before = mallinfo2().hblkhd;
        QVERIFY(series.replace(Series(n, 1.5)));
        QVERIFY(mallinfo2().hblkhd >= before + n * sizeof(double) * 2);
        series.clear();
        QVERIFY(mallinfo2().hblkhd <= before);
    }
};

QTEST_GUILESS_MAIN(TestCurrentSeries)
#include "test_current_series.moc"
