// Tests of the summary statistics, the autocorrelation and spectrum on both of their paths, the
// wave ranking, the statistics listing texts and the wave files.
#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "analysis/statistics_listing.h"
#include "analysis/wave_files.h"

#include "support/file_checks.h"
#include "support/memory_limit.h"
#include "support/processors.h"

#include <QtTest>

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

using Series = std::vector<double>;
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

struct Analysis {
    SeriesStatistics stats;
    SpectrumLayout layout;
    std::vector<double> r, s;
    std::vector<int> waves;
};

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
        if (steps.empty())
            steps.push_back(-1000000); // a step outside any phase
        QVERIFY(count >= 1);
        steps.back() += count;
    }
};

Analysis analyse(const Series& x, SpectrumMethod method = SpectrumMethod::automatic,
                 ProgressSink* progress = nullptr)
{
    Analysis a;
    const int n = static_cast<int>(x.size());
    a.stats = compute_statistics(x.data(), n);
    a.r.assign(n, -7);
    a.s.assign(n / 2, -7);
    a.waves.assign(n / 2, -7);
    a.layout = compute_autocorrelation_spectrum(x.data(), a.stats, a.r.data(), a.s.data(),
                                                a.waves.data(), n, progress, method);
    return a;
}

Series one_to(int n)
{
    Series x(n);
    for (int i = 0; i < n; ++i)
        x[i] = i + 1;
    return x;
}

Series random_series(int n, unsigned seed)
{
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal(40, 7);
    Series x(n);
    for (double& v : x)
        v = normal(gen);
    return x;
}

// The ranking exactly as the program's design states it: a bubble sort that walks from the end
// towards the front and swaps on a strict comparison, stopping after a pass without swaps.
std::vector<int> bubble_ranking(const std::vector<double>& s)
{
    const int p = static_cast<int>(s.size());
    std::vector<int> w(p);
    for (int i = 0; i < p; ++i)
        w[i] = i + 1;
    for (int pass = 1; pass < p; ++pass) {
        bool swapped = false;
        for (int a = p - 1; a >= pass; --a)
            if (s[w[a - 1] - 1] > s[w[a] - 1]) {
                std::swap(w[a - 1], w[a]);
                swapped = true;
            }
        if (!swapped)
            break;
    }
    return w;
}

// The same ranking for long spectra: each run between non-numbers stably sorted on its own,
// which is what that bubble sort leaves.
std::vector<int> stable_ranking(const std::vector<double>& s)
{
    const int p = static_cast<int>(s.size());
    std::vector<int> w(p);
    for (int i = 0; i < p; ++i)
        w[i] = i + 1;
    int begin = 0;
    while (begin < p) {
        int end = begin;
        while (end < p && !std::isnan(s[end]))
            ++end;
        std::stable_sort(w.begin() + begin, w.begin() + end,
                         [&s](int a, int b) { return s[a - 1] < s[b - 1]; });
        begin = end + 1;
    }
    return w;
}

double largest_magnitude(const std::vector<double>& v)
{
    double m = 0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

double largest_difference(const std::vector<double>& a, const std::vector<double>& b)
{
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

std::string first_line(const std::string& path)
{
    const std::string bytes = read_bytes(path);
    return bytes.substr(0, bytes.find('\n') + 1);
}

int count_lines(const std::string& path)
{
    const std::string bytes = read_bytes(path);
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// A double as the whole number of units of 2^-1075 it is (every finite double is one).
boost::multiprecision::cpp_int in_small_units(double x)
{
    using boost::multiprecision::cpp_int;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    // fraction * 2^53 is a whole number below 2^53; x = that * 2^(exponent - 53).
    cpp_int units(static_cast<long long>(std::ldexp(fraction, 53)));
    // A subnormal's fraction has trailing zero bits enough for the shift to the right.
    const int shift = exponent - 53 + 1075;
    if (shift >= 0)
        units <<= shift;
    else
        units >>= -shift;
    return x < 0 ? cpp_int(-units) : units;
}

// Whether `mean` is the double nearest to the exact mean of the values (ties to the even one):
// |sum - n mean| is compared with the same for both neighbours of `mean`, in whole numbers.
bool is_nearest_mean(const Series& x, double mean)
{
    using boost::multiprecision::cpp_int;
    cpp_int sum = 0;
    for (double v : x)
        sum += in_small_units(v);
    const auto n = static_cast<long long>(x.size());
    const auto distance = [&](double m) {
        cpp_int d = sum - in_small_units(m) * n;
        return d < 0 ? cpp_int(-d) : d;
    };
    const cpp_int here = distance(mean);
    for (double other : {std::nextafter(mean, -HUGE_VAL), std::nextafter(mean, HUGE_VAL)}) {
        const cpp_int there = distance(other);
        if (there < here)
            return false;
        if (there == here && (std::bit_cast<std::uint64_t>(mean) & 1) != 0)
            return false;
    }
    return true;
}

// r and S by their definitions, in long double, about the long double mean; the entries of S
// not computed are non-numbers.
void analyse_by_definition(const Series& x, std::vector<long double>& r,
                           std::vector<long double>& s)
{
    const int n = static_cast<int>(x.size());
    long double mean = 0;
    for (double v : x)
        mean += v;
    mean /= n;
    std::vector<long double> d(x.begin(), x.end());
    for (long double& v : d)
        v -= mean;
    r.assign(n, 0);
    for (int k = 0; k < n; ++k) {
        for (int t = k; t < n; ++t)
            r[k] += d[t] * d[t - k];
    }
    const long double q = r[0];
    for (long double& v : r)
        v /= q;
    s.assign(n / 2, 0.5L);
    // Every frequency of a short series; of a long one, the first, the last and a sample.
    for (int i = 1; i <= n / 2; ++i) {
        if (n > 100 && i > 2 && i < n / 2 && i % 41 != 0) {
            s[i - 1] = std::numeric_limits<long double>::quiet_NaN();
            continue;
        }
        for (int j = 1; j < n; ++j)
            s[i - 1] += r[j] * std::cos(2 * static_cast<long double>(M_PI) *
                                        ((static_cast<long long>(i) * j) % n) / n);
    }
}

} // namespace

Q_DECLARE_METATYPE(Series)
Q_DECLARE_METATYPE(SpectrumMethod)

class TestAnalysis : public QObject {
    Q_OBJECT

  private slots:
    void statistics_by_hand_data()
    {
        QTest::addColumn<Series>("values");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sum_sq_dev");
        QTest::addColumn<double>("variance");
        QTest::addColumn<double>("range");
        QTest::newRow("1 to 4") << Series{1, 2, 3, 4} << 1.0 << 4.0 << 2.5 << 5.0 << 5.0 / 3 << 3.0;
        QTest::newRow("far from zero") << Series{1e9 + 1, 1e9 + 2, 1e9 + 3} << 1e9 + 1 << 1e9 + 3
                                       << 1e9 + 2 << 2.0 << 1.0 << 2.0;
        QTest::newRow("constant") << Series{-3, -3, -3} << -3.0 << -3.0 << -3.0 << 0.0 << 0.0
                                  << 0.0;
        QTest::newRow("descending with ties")
            << Series{5, 5, 1, -1, -1, 3} << -1.0 << 5.0 << 2.0 << 38.0 << 7.6 << 6.0;
        QTest::newRow("1 to 24") << one_to(24) << 1.0 << 24.0 << 12.5 << 1150.0 << 50.0 << 23.0;
    }

    void statistics_by_hand()
    {
        QFETCH(Series, values);
        const SeriesStatistics s = compute_statistics(values.data(), int(values.size()));
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, mean);
        QFETCH(double, sum_sq_dev);
        QFETCH(double, variance);
        QFETCH(double, range);
        QCOMPARE(s.minimum, minimum);
        QCOMPARE(s.maximum, maximum);
        QCOMPARE(s.mean, mean);
        QCOMPARE(s.sum_sq_dev, sum_sq_dev);
        QCOMPARE(s.variance, variance);
        QCOMPARE(s.std_dev, std::sqrt(variance));
        QCOMPARE(s.range, range);
    }

    // Long series, whose squared deviations are added in pieces on threads: values in pairs a,
    // -a around a mean of exactly 0, so that every deviation, square and sum is an integer that
    // long double holds exactly, and the sum of squares is the one counted here in integers,
    // whatever the pieces and their order. The lengths fall on and about the pieces' edges.
    void statistics_of_long_series_data()
    {
        QTest::addColumn<int>("count");
        for (const int count : {65536, 65538, 3 * 65536 + 8, 64 * 65536, 64 * 65536 + 2, 5'000'000})
            QTest::addRow("%d values", count) << count;
    }

    void statistics_of_long_series()
    {
        QFETCH(int, count);
        std::vector<double> values(static_cast<std::size_t>(count));
        std::uint64_t squares = 0;
        for (int i = 0; i + 1 < count; i += 2) {
            const auto a = static_cast<std::int64_t>((i * 7919LL) % 1001);
            values[static_cast<std::size_t>(i)] = static_cast<double>(a);
            values[static_cast<std::size_t>(i) + 1] = static_cast<double>(-a);
            squares += static_cast<std::uint64_t>(2 * a * a);
        }
        const SeriesStatistics s = compute_statistics(values.data(), count);
        QCOMPARE(s.mean, 0.0);
        QCOMPARE(s.sum_sq_dev, static_cast<double>(squares));
        QCOMPARE(s.variance, static_cast<double>(static_cast<long double>(squares) / (count - 1)));
        QCOMPARE(s.maximum, 1000.0);
        QCOMPARE(s.minimum, -1000.0);
    }

    void statistics_of_short_and_odd_series()
    {
        const SeriesStatistics empty = compute_statistics(nullptr, 0);
        for (double v : {empty.minimum, empty.maximum, empty.mean, empty.variance, empty.std_dev,
                         empty.sum_sq_dev, empty.range})
            QCOMPARE(v, 0.0);

        const double one = 7.25;
        const SeriesStatistics single = compute_statistics(&one, 1);
        QCOMPARE(single.minimum, 7.25);
        QCOMPARE(single.maximum, 7.25);
        QCOMPARE(single.mean, 7.25);
        QCOMPARE(single.sum_sq_dev, 0.0);
        QCOMPARE(single.range, 0.0);
        QVERIFY(std::isnan(single.variance));
        QVERIFY(std::isnan(single.std_dev));
        QVERIFY(!std::signbit(single.variance)); // prints as "nan", not "-nan"

        // A non-number never becomes the minimum or maximum, but spoils the mean.
        const Series with_nan{2, nan_value, -1, 6};
        const SeriesStatistics s = compute_statistics(with_nan.data(), 4);
        QCOMPARE(s.minimum, -1.0);
        QCOMPARE(s.maximum, 6.0);
        QCOMPARE(s.range, 7.0);
        QVERIFY(std::isnan(s.mean));
    }

    void machine_epsilon_and_zero_tests()
    {
        QCOMPARE(machine_epsilon(), 2.220446049250313e-16);
        QVERIFY(1 + machine_epsilon() > 1);
        QVERIFY(1 + machine_epsilon() / 2 == 1);
        QVERIFY(counts_as_zero(0x1p-52));
        QVERIFY(counts_as_zero(-0x1p-52));
        QVERIFY(!counts_as_zero(0x1p-51));
        QVERIFY(!counts_as_zero(-0x1p-51));
        QVERIFY(counts_as_not_positive(0x1p-52));
        QVERIFY(counts_as_not_positive(-5));
        QVERIFY(!counts_as_not_positive(0x1p-51));
        QVERIFY(counts_as_zero(nan_value));
        QVERIFY(counts_as_not_positive(nan_value));
        QCOMPARE(absolute_value(-2.5), 2.5);
        QCOMPARE(absolute_value(2.5), 2.5);
    }

    void mean_is_correctly_rounded_data()
    {
        QTest::addColumn<Series>("values");
        QTest::newRow("tenths") << Series{0.1, 0.2, 0.3};
        QTest::newRow("a third") << Series{1, 0, 0};
        QTest::newRow("cancelling giants") << Series{1e300, 1, -1e300};
        QTest::newRow("largest doubles") << Series{1.7e308, 1.7e308, 1.6e308};
        QTest::newRow("a tie to even") << Series{1, 0x1p-53};
        QTest::newRow("subnormals") << Series{4.9e-324, 4.9e-324, 1e-320, -3e-322};
        QTest::newRow("negative") << Series{-0.7, -0.1, -1e-17};
        Series wide(100'000);
        std::mt19937_64 gen(99);
        std::uniform_real_distribution<double> exponent(-300, 300);
        std::uniform_real_distribution<double> unit(-1, 1);
        for (double& v : wide)
            v = unit(gen) * std::pow(10.0, exponent(gen));
        QTest::newRow("wide exponents, long enough for threads") << wide;
        Series offset(200'000);
        for (std::size_t t = 0; t < offset.size(); ++t)
            offset[t] = 1e14 + 0.1 * static_cast<double>(t % 7);
        QTest::newRow("a large offset") << offset;
    }

    // The mean against the exact mean of the doubles, in whole numbers of their smallest unit.
    void mean_is_correctly_rounded()
    {
        QFETCH(Series, values);
        const SeriesStatistics s = compute_statistics(values.data(), int(values.size()));
        QVERIFY2(is_nearest_mean(values, s.mean), qPrintable(QString::number(s.mean, 'g', 17)));
    }

    // The mean of copies of one value is that value; 10^7 copies of 0.1, summed one by one in
    // double or long double, drift above it.
    void mean_of_copies_is_the_value()
    {
        const Series tenths(10'000'000, 0.1);
        QCOMPARE(compute_statistics(tenths.data(), int(tenths.size())).mean, 0.1);
        const Series thirds(3'000'001, -1.0 / 3);
        QCOMPARE(compute_statistics(thirds.data(), int(thirds.size())).mean, -1.0 / 3);
        const Series constant(direct_sums_limit + 1001, 0.7);
        const Analysis a = analyse(constant);
        QVERIFY(std::all_of(a.r.begin(), a.r.end(), [](double v) { return std::isnan(v); }));
    }

    void extreme_deviations_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("n");
        for (double scale : {1e153, 1e200, 1e300})
            for (int n : {40, direct_sums_limit + 13})
                QTest::addRow("%g, n=%d", scale, n) << scale << n;
        QTest::newRow("1e-300, n=40") << 1e-300 << 40;
        QTest::newRow("1e-310, n=40") << 1e-310 << 40;
        QTest::newRow("1e-310, long") << 1e-310 << direct_sums_limit + 13;
    }

    // Deviations whose squares overflow a double (or underflow it): r and S are those of the
    // definition, which does not depend on the scale, on both paths.
    void extreme_deviations()
    {
        QFETCH(double, scale);
        QFETCH(int, n);
        Series x(n);
        for (int t = 0; t < n; ++t)
            x[t] = scale * (std::sin(0.3 * t) + 0.25 * ((t * 7919) % 13 - 6) + 3);
        std::vector<long double> r, s;
        analyse_by_definition(x, r, s);
        for (SpectrumMethod method :
             {SpectrumMethod::direct_sums, SpectrumMethod::fourier_transform}) {
            if (method == SpectrumMethod::direct_sums && n > direct_sums_limit)
                continue; // the direct sums of a long series are checked at short lengths
            const Analysis a = analyse(x, method);
            QCOMPARE(a.r[0], 1.0);
            for (int k = 0; k < n; ++k)
                QVERIFY2(std::fabs(a.r[k] - static_cast<double>(r[k])) <= 1e-12,
                         qPrintable(QString("lag %1").arg(k)));
            double largest = 0;
            for (long double v : s)
                if (!std::isnan(v))
                    largest = std::max(largest, std::fabs(static_cast<double>(v)));
            for (int i = 0; i < n / 2; ++i)
                QVERIFY2(std::isnan(s[i]) ||
                             std::fabs(a.s[i] - static_cast<double>(s[i])) <= 1e-12 * largest,
                         qPrintable(QString("frequency %1").arg(i + 1)));
        }
    }

    void deviations_beyond_doubles_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("direct sums") << 40;
        QTest::newRow("fourier transform") << direct_sums_limit + 13;
    }

    // -DBL_MAX less a positive mean is no double: every entry is a non-number, never a lag that
    // looks like a value.
    void deviations_beyond_doubles()
    {
        QFETCH(int, n);
        Series x(n, std::numeric_limits<double>::max());
        for (int t = 0; t < n; t += 3)
            x[t] = -std::numeric_limits<double>::max();
        const Analysis a = analyse(x);
        QVERIFY(std::all_of(a.r.begin(), a.r.end(), [](double v) { return std::isnan(v); }));
        QVERIFY(std::all_of(a.s.begin(), a.s.end(), [](double v) { return std::isnan(v); }));
        QVERIFY(a.layout.complete);
    }

    void lag_zero_is_one_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("offset");
        QTest::newRow("short, offset 1e6") << 1000 << 1e6;
        QTest::newRow("long, offset 1e6") << 65'536 << 1e6;
        QTest::newRow("long, offset 1e12") << 120'000 << 1e12;
        QTest::newRow("a million, offset 1e14") << 1'000'000 << 1e14;
        QTest::newRow("long, no offset") << 120'000 << 0.0;
    }

    // An exactly periodic series far from zero (a wave of period 8 on an offset, rounded to it):
    // r_0 is 1 to a few units in the last place, and no spectral ordinate is negative beyond
    // rounding; the strongest wave is the period's.
    void lag_zero_is_one()
    {
        QFETCH(int, n);
        QFETCH(double, offset);
        const double wave[8] = {1.1, 0.7, 0.1, -0.3, -0.9, -0.3, 0.1, 0.7};
        Series x(n);
        for (int t = 0; t < n; ++t)
            x[t] = offset + wave[t % 8];
        const Analysis a = analyse(x);
        QVERIFY2(std::fabs(a.r[0] - 1) <= 4 * machine_epsilon(),
                 qPrintable(QString::number(a.r[0] - 1, 'g', 3)));
        const double lowest = *std::min_element(a.s.begin(), a.s.end());
        QVERIFY2(lowest >= -1e-9, qPrintable(QString::number(lowest, 'g', 3)));
        QCOMPARE(a.waves.back(), n / 8);
    }

    void spectrum_by_hand_data()
    {
        QTest::addColumn<SpectrumMethod>("method");
        QTest::newRow("direct sums") << SpectrumMethod::direct_sums;
        QTest::newRow("fourier transform") << SpectrumMethod::fourier_transform;
    }

    // Values worked out by hand: for 1, -1, 1, -1 the mean is 0 and Q = 4, so r_1 = -3/4 and
    // S_i = 0.5 + sum r_j cos(i pi/2 j).
    void spectrum_by_hand()
    {
        QFETCH(SpectrumMethod, method);
        const Analysis alt = analyse({1, -1, 1, -1}, method);
        QCOMPARE(alt.layout.point_count, 2);
        QCOMPARE(alt.layout.angular_step, M_PI / 2);
        const double r[] = {1, -0.75, 0.5, -0.25};
        for (int k = 0; k < 4; ++k)
            QVERIFY2(std::fabs(alt.r[k] - r[k]) < 1e-15, qPrintable(QString::number(k)));
        QVERIFY(std::fabs(alt.s[0]) < 1e-15);
        QVERIFY(std::fabs(alt.s[1] - 2) < 1e-15);
        QCOMPARE(alt.waves, (std::vector<int>{1, 2}));

        const Analysis ramp = analyse(one_to(24), method);
        QVERIFY(std::fabs(ramp.r[1] - 0.875) < 1e-14);
        QVERIFY(std::fabs(ramp.s[0] - 3.6748) < 1e-4);
        QVERIFY(std::fabs(ramp.s[1] - 0.9346) < 1e-4);
        QVERIFY(std::fabs(ramp.s[2] - 0.4275) < 1e-4);
        QCOMPARE(ramp.waves, (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

        // A pure wave of period 8 over four periods: Q = 16 and S_4 = n/4 = 8.
        Series wave(32);
        for (int t = 1; t <= 32; ++t)
            wave[t - 1] = std::cos(2 * M_PI * t / 8);
        const Analysis w = analyse(wave, method);
        QVERIFY(std::fabs(w.s[3] - 8) < 1e-12);
        QCOMPARE(w.waves.back(), 4);
        QCOMPARE(w.layout.angular_step * w.waves.back(), M_PI / 4);

        const Analysis odd = analyse(one_to(25), method);
        QCOMPARE(odd.layout.point_count, 12);
        QCOMPARE(odd.s.size(), std::size_t(12));
    }

    void fourier_path_agrees_with_direct_sums_data()
    {
        QTest::addColumn<int>("n");
        // 97, 999 = 27 * 37 and 2109 = 57 * 37: the lags are transformed at another length than
        // the spectrum, since 2n has a prime factor above 7; 2053, a prime above 2048, is not.
        // 34 = 2 * 17, 2062 = 2 * 1031 and 2188 = 4 * 547 (whose chirp-z length 2187 = 3^7 is
        // not the lags' length) take the chirp-z transform on pairs of values. The odd lengths
        // with a large prime factor are split into sub-series by their small odd factors:
        // 27 for 999, 3 for 2109, 11 for 2101 = 11 * 191, 7 for 2177 = 7 * 311 and 5 for
        // 2465 = 5 * 17 * 29; 97 and 2053 take the chirp-z transform whole.
        for (int n : {2, 3, 34, 97, 999, direct_sums_limit - 1, direct_sums_limit,
                      direct_sums_limit + 1, 2053, 2062, 2101, 2109, 2177, 2188, 2465, 3000})
            QTest::addRow("n=%d", n) << n;
    }

    // The two paths agree entry by entry to 1e-12 of the largest entry (r_0 = 1 for the
    // autocorrelation); the ranking and the automatic choice of path are checked as well.
    void fourier_path_agrees_with_direct_sums()
    {
        QFETCH(int, n);
        const Series x = random_series(n, 1000 + n);
        const Analysis direct = analyse(x, SpectrumMethod::direct_sums);
        const Analysis fourier = analyse(x, SpectrumMethod::fourier_transform);
        QCOMPARE(fourier.r[0], direct.r[0]);
        QVERIFY(largest_difference(direct.r, fourier.r) <= 1e-12 * largest_magnitude(direct.r));
        QVERIFY(largest_difference(direct.s, fourier.s) <= 1e-12 * largest_magnitude(direct.s));
        QCOMPARE(fourier.waves, bubble_ranking(fourier.s));
        QCOMPARE(direct.waves, bubble_ranking(direct.s));
        QCOMPARE(fourier.layout.angular_step, direct.layout.angular_step);

        const Analysis automatic = analyse(x);
        const Analysis& expected = n <= direct_sums_limit ? direct : fourier;
        QCOMPARE(automatic.r, expected.r);
        QCOMPARE(automatic.s, expected.s);
    }

    void fourier_path_at_long_lengths_data()
    {
        QTest::addColumn<int>("n");
        // Long enough for the transforms in four steps; 65537 and 70001 are primes and 80018 is
        // twice one, so their spectrum takes the chirp-z path and their lags a smooth length.
        // 78126 = 6 * 13021 pairs its values for a chirp-z length of 5^7 (an odd number of
        // columns in four steps, where 80018's 80640 has an even one). 135021 = 3 * 45007 is
        // split into three sub-series long enough for four steps, 101169 = 81 * 1249 into 27
        // sub-series of 3 * 1249 values.
        for (int n : {65536, 100000, 65537, 70001, 80018, 78126, 135021, 101169})
            QTest::addRow("n=%d", n) << n;
    }

    // Too long for the direct sums of every entry: a sample of lags and frequencies is summed
    // directly (the spectrum from the transform of the deviations at that frequency, with the
    // angle reduced exactly), in long double, and compared to 1e-12 of the largest entry.
    void fourier_path_at_long_lengths()
    {
        QFETCH(int, n);
        const Series x = random_series(n, 77 + n);
        const Analysis a = analyse(x);
        const double mean = a.stats.mean;
        const double q = a.stats.sum_sq_dev;
        std::mt19937 gen(n);
        std::uniform_int_distribution<int> lag(1, n - 1);
        std::uniform_int_distribution<int> frequency(1, n / 2);
        std::vector<int> lags{0, 1, 2, n - 1};
        std::vector<int> frequencies{1, 2, n / 2 - 1, n / 2};
        for (int i = 0; i < 12; ++i) {
            lags.push_back(lag(gen));
            frequencies.push_back(frequency(gen));
        }
        for (int k : lags) {
            long double sum = 0;
            for (int t = n - 1; t >= k; --t)
                sum += static_cast<long double>(x[t] - mean) * (x[t - k] - mean);
            QVERIFY2(std::fabs(a.r[k] - static_cast<double>(sum / q)) <= 1e-12,
                     qPrintable(QString("lag %1").arg(k)));
        }
        long double c0 = 0;
        for (int t = 0; t < n; ++t)
            c0 += static_cast<long double>(x[t] - mean) * (x[t] - mean);
        const double scale = largest_magnitude(a.s);
        for (int i : frequencies) {
            long double re = 0;
            long double im = 0;
            for (int t = 0; t < n; ++t) {
                const long double angle =
                    2 * static_cast<long double>(M_PI) * ((static_cast<long long>(i) * t) % n) / n;
                re += (x[t] - mean) * std::cos(angle);
                im -= (x[t] - mean) * std::sin(angle);
            }
            const long double expected = 0.5L + (re * re + im * im - c0) / (2 * q);
            QVERIFY2(std::fabs(a.s[i - 1] - static_cast<double>(expected)) <= 1e-12 * scale,
                     qPrintable(QString("frequency %1").arg(i)));
        }
        QCOMPARE(a.waves, stable_ranking(a.s));
    }

    // Values so large that the squared transform bins of the plain deviations would overflow
    // (n > 2048 of them about 1e152) while every direct sum stays finite: the Fourier path
    // scales the deviations and agrees with the direct sums.
    void fourier_path_with_huge_values()
    {
        Series x = one_to(2049);
        for (double& v : x)
            v *= 3e148;
        const Analysis direct = analyse(x, SpectrumMethod::direct_sums);
        const Analysis fourier = analyse(x);
        QVERIFY(std::all_of(direct.r.begin(), direct.r.end(),
                            [](double v) { return std::isfinite(v); }));
        QVERIFY(std::all_of(fourier.r.begin(), fourier.r.end(),
                            [](double v) { return std::isfinite(v); }));
        QVERIFY(std::all_of(fourier.s.begin(), fourier.s.end(),
                            [](double v) { return std::isfinite(v); }));
        QVERIFY(largest_difference(direct.r, fourier.r) <= 1e-12);
        QVERIFY(largest_difference(direct.s, fourier.s) <= 1e-12 * largest_magnitude(direct.s));
        QCOMPARE(fourier.waves, direct.waves);
    }

    void fourier_path_out_of_memory_throws_data()
    {
        QTest::addColumn<int>("n");
        // A smooth length, and lengths whose spectrum takes the chirp-z transform on pairs of
        // values (2 x 524287), split into sub-series (3 x 5^2 x 11 x 31 x 41) and whole (a
        // prime).
        for (int n : {1 << 20, 1048574, 1048575, 1048573})
            QTest::addRow("n=%d", n) << n;
    }

    // Under an address-space limit too small for the Fourier path's working storage and FFTW's
    // tables, the computation ends with std::bad_alloc (in a child process), never with FFTW
    // ending the program on a failed allocation of its own.
    void fourier_path_out_of_memory_throws()
    {
#if defined(QUILMOR_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer ends the process on a failed allocation instead of throwing");
#endif
        QFETCH(int, n);
        const Series x = random_series(n, 5);
        const SeriesStatistics stats = compute_statistics(x.data(), n);
        std::vector<double> r(n), s(n / 2);
        std::vector<int> w(n / 2);
        // Room for a few megabytes, not for the 16 MB buffer and the tables' 64 MB.
        const int status = exit_status_with_memory_margin(std::size_t(4) << 20, [&] {
            try {
                compute_autocorrelation_spectrum(x.data(), stats, r.data(), s.data(), w.data(), n);
                return 3;
            } catch (const std::bad_alloc&) {
                return 0;
            }
        });
        QCOMPARE(status, 0);
    }

    void progress_phases_data()
    {
        QTest::addColumn<Series>("values");
        QTest::addColumn<SpectrumMethod>("method");
        QTest::addColumn<std::vector<int>>("totals");
        const std::vector<int> both{9, 4};
        QTest::newRow("direct") << random_series(9, 1) << SpectrumMethod::direct_sums << both;
        QTest::newRow("fourier") << random_series(9, 1) << SpectrumMethod::fourier_transform
                                 << both;
        QTest::newRow("constant") << Series(9, 2.0) << SpectrumMethod::automatic << both;
        QTest::newRow("one value, direct")
            << Series{3} << SpectrumMethod::direct_sums << std::vector<int>{1};
        QTest::newRow("one value, fourier")
            << Series{3} << SpectrumMethod::fourier_transform << std::vector<int>{1};
    }

    // Each phase is started with its total and then stepped exactly that many times; the
    // empty second phase of a one-value series is not started at all.
    void progress_phases()
    {
        QFETCH(Series, values);
        QFETCH(SpectrumMethod, method);
        QFETCH(std::vector<int>, totals);
        CountingProgress progress;
        analyse(values, method, &progress);
        QCOMPARE(progress.totals, totals);
        QCOMPARE(progress.steps, totals);
    }

    void undefined_autocorrelation_data()
    {
        QTest::addColumn<Series>("values");
        QTest::newRow("one value") << Series{4.5};
        QTest::newRow("constant, short") << Series(10, -1.5);
        QTest::newRow("constant, long") << Series(direct_sums_limit + 1001, 3.0);
    }

    void undefined_autocorrelation()
    {
        QFETCH(Series, values);
        const Analysis a = analyse(values);
        QVERIFY(std::all_of(a.r.begin(), a.r.end(), [](double v) { return std::isnan(v); }));
        QVERIFY(std::all_of(a.s.begin(), a.s.end(), [](double v) { return std::isnan(v); }));
        for (std::size_t i = 0; i < a.waves.size(); ++i)
            QCOMPARE(a.waves[i], int(i) + 1);
        QCOMPARE(a.layout.angular_step, 2 * M_PI / values.size());
        QVERIFY(a.layout.complete);
    }

    void ranking_matches_bubble_sort_data()
    {
        QTest::addColumn<int>("levels"); // distinct values drawn from; 0: continuous
        QTest::addColumn<double>("nan_share");
        QTest::newRow("continuous") << 0 << 0.0;
        QTest::newRow("many ties") << 4 << 0.0;
        QTest::newRow("ties and some non-numbers") << 5 << 0.1;
        QTest::newRow("continuous and many non-numbers") << 0 << 0.4;
        QTest::newRow("mostly non-numbers") << 3 << 0.9;
    }

    // Random spectra of random lengths (including 0, 1 and 2 points), with signed zeros and
    // infinities among the tied values.
    void ranking_matches_bubble_sort()
    {
        QFETCH(int, levels);
        QFETCH(double, nan_share);
        std::mt19937 gen(12345 + levels);
        std::uniform_real_distribution<double> uniform(-1, 1);
        std::uniform_int_distribution<int> level(0, std::max(levels - 1, 0));
        std::uniform_int_distribution<int> length(0, 300);
        const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
        for (int trial = 0; trial < 300; ++trial) {
            const int p = trial < 3 ? trial : length(gen);
            std::vector<double> s(p);
            for (double& v : s) {
                if (std::uniform_real_distribution<double>(0, 1)(gen) < nan_share)
                    v = nan_value;
                else if (levels == 0)
                    v = uniform(gen);
                else {
                    const int l = level(gen);
                    v = l < 4 && levels > 4 ? specials[l] : l * 0.25;
                }
            }
            std::vector<int> w(p, -1);
            rank_waves(s.data(), w.data(), p);
            QCOMPARE(w, bubble_ranking(s));
        }
    }

    // Long spectra go through the radix sort on several threads: ties among signed zeros,
    // infinities and repeated values, with non-numbers cutting them into runs, rank as the
    // stable sort of each run; so do values only a few units in the last place apart (keys
    // equal in all their high bits, long groups of them crossing the threads' pieces), positive
    // and negative, amid others or alone.
    void ranking_of_long_spectra()
    {
        std::mt19937 gen(4242);
        std::uniform_int_distribution<int> level(0, 40);
        std::uniform_real_distribution<double> uniform(-1e6, 1e6);
        std::uniform_int_distribution<int> ulps(0, 5000);
        const double specials[] = {0.0,
                                   -0.0,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   1e-310,
                                   -1e-310};
        const auto mixed = [&](int) {
            const int l = level(gen);
            return l < 6 ? specials[l] : l < 20 ? l * 0.5 : uniform(gen);
        };
        const auto close = [&](int i) {
            const double base = i % 3 == 0 ? 1.0 : i % 3 == 1 ? -3e-300 : 7.5;
            const auto bits = std::bit_cast<std::uint64_t>(base) + std::uint64_t(ulps(gen));
            return std::bit_cast<double>(bits);
        };
        const auto tight = [&](int) {
            return std::bit_cast<double>(std::bit_cast<std::uint64_t>(1.0) +
                                         std::uint64_t(ulps(gen)));
        };
        const std::function<double(int)> makers[] = {mixed, close, tight};
        for (const auto& make : makers)
            for (int p : {300000, 1 << 17}) {
                std::vector<double> s(p);
                for (int i = 0; i < p; ++i) {
                    s[i] = make(i);
                    if (i % 70001 == 7)
                        s[i] = nan_value;
                }
                std::vector<int> w(p, -1);
                rank_waves(s.data(), w.data(), p);
                QCOMPARE(w, stable_ranking(s));
            }
    }

    void ranking_in_lent_storage_data()
    {
        QTest::addColumn<std::size_t>("spare_entries"); // room beyond 2 p entries, -1: one short
        QTest::addColumn<std::size_t>("misalignment");  // bytes off an entry's alignment
        QTest::addColumn<bool>("lent");                 // whether the sort may take the room
        QTest::newRow("exactly 16 bytes a point") << std::size_t(0) << std::size_t(0) << true;
        QTest::newRow("more than it needs") << std::size_t(4099) << std::size_t(0) << true;
        QTest::newRow("one entry short") << std::size_t(-1) << std::size_t(0) << false;
        QTest::newRow("misaligned") << std::size_t(8) << std::size_t(4) << false;
    }

    // Lent working storage, full of stale bytes, gives the same ranking as the sort's own and
    // the runs' stable sort, on a spectrum whose non-numbers cut it into long runs (each sorted
    // in the same room) with ties and values a few units in the last place apart; storage that
    // is too short or misaligned is left alone, every byte as it was.
    void ranking_in_lent_storage()
    {
        QFETCH(std::size_t, spare_entries);
        QFETCH(std::size_t, misalignment);
        QFETCH(bool, lent);
        std::mt19937 gen(2718);
        std::uniform_int_distribution<int> level(0, 30);
        std::uniform_int_distribution<int> ulps(0, 3000);
        std::uniform_real_distribution<double> uniform(-1e3, 1e3);
        const int p = 300001;
        std::vector<double> s(p);
        for (int i = 0; i < p; ++i) {
            const int l = level(gen);
            s[i] = i % 90001 == 5 ? nan_value
                   : l < 2        ? (l == 0 ? -0.0 : 0.0)
                   : l < 10       ? l * 0.5
                   : l < 20       ? std::bit_cast<double>(std::bit_cast<std::uint64_t>(3.0) +
                                                    std::uint64_t(ulps(gen)))
                                  : uniform(gen);
        }
        const std::size_t room_bytes = (2 * std::size_t(p) + spare_entries) * 8;
        std::vector<unsigned char> room(room_bytes + 64, 0xA5);
        unsigned char* at = room.data() +
                            (64 - reinterpret_cast<std::uintptr_t>(room.data()) % 64) % 64 +
                            misalignment;
        const std::vector<unsigned char> before(room);

        std::vector<int> in_room(p, -1);
        rank_waves(s.data(), in_room.data(), p, at, room_bytes);
        std::vector<int> own(p, -1);
        rank_waves(s.data(), own.data(), p);
        QCOMPARE(in_room, own);
        QVERIFY(own == stable_ranking(s));
        QCOMPARE(room != before, lent);
    }

    // The ranking of a long spectrum is the same on any number of threads: on one processor,
    // on two, and on three and five, whose pieces leave one unpaired in a round of merging.
    // Ties among signed zeros and repeated values and values a few units in the last place
    // apart cross the pieces' edges.
    void ranking_is_the_same_on_any_number_of_threads()
    {
        std::mt19937 gen(777);
        std::uniform_int_distribution<int> level(0, 30);
        std::uniform_real_distribution<double> uniform(0, 1e3);
        std::uniform_int_distribution<int> ulps(0, 3000);
        const int p = 300007;
        std::vector<double> s(p);
        for (int i = 0; i < p; ++i) {
            const int l = level(gen);
            s[i] = l == 0   ? -0.0
                   : l == 1 ? 0.0
                   : l < 10 ? l * 0.5
                   : l < 20 ? std::bit_cast<double>(std::bit_cast<std::uint64_t>(2.0) +
                                                    std::uint64_t(ulps(gen)))
                            : uniform(gen);
        }
        const std::vector<int> expected = stable_ranking(s);
        const std::size_t allowed = allowed_processors().size();
        for (std::size_t keep : {1, 2, 3, 5}) {
            if (keep > allowed)
                break;
            OnProcessors limited(keep);
            QVERIFY(limited.ok());
            std::vector<int> w(p, -1);
            rank_waves(s.data(), w.data(), p);
            QVERIFY(limited.restore());
            QVERIFY2(w == expected, qPrintable(QStringLiteral("on %1 processors").arg(keep)));
        }
    }

    void statistics_listing_texts()
    {
        const Analysis a = analyse(one_to(24));
        const std::vector<ListingText> texts =
            lay_out_statistics_listing("SERIE24.DAT", a.stats, a.waves.data(), a.layout, 24, 16);
        using A = TextAlignment;
        const std::vector<std::tuple<std::string, int, int, A>> expected{
            {"Serie: SERIE24.DAT", 1, 2, A::left},
            {"           1.00000", 138, 18, A::right},
            {"min", 2, 18, A::left},
            {"           24.00000", 138, 34, A::right},
            {"max", 2, 34, A::left},
            {"           12.50000", 138, 50, A::right},
            {"med", 2, 50, A::left},
            {"           50.00000", 138, 66, A::right},
            {"var", 2, 66, A::left},
            {"            7.07107", 138, 82, A::right},
            {"sqm", 2, 82, A::left},
            {"           23.00000", 138, 98, A::right},
            {"c.v.", 2, 98, A::left},
            {"Onde", 10, 125, A::left},
            {"Indice", 100, 125, A::left},
            {"Frequenza", 200, 125, A::left},
            {"Periodo", 320, 125, A::left},
            {"(1°)", 27, 141, A::right},
            {"1", 125, 141, A::right},
            {"   0.26180", 250, 141, A::right},
            {"   24.0000", 360, 141, A::right},
            {"(2°)", 27, 157, A::right},
            {"2", 125, 157, A::right},
            {"   0.52360", 250, 157, A::right},
            {"   12.0000", 360, 157, A::right},
            {"(3°)", 27, 173, A::right},
            {"3", 125, 173, A::right},
            {"   0.78540", 250, 173, A::right},
            {"    8.0000", 360, 173, A::right},
            {"(4°)", 27, 189, A::right},
            {"4", 125, 189, A::right},
            {"   1.04720", 250, 189, A::right},
            {"    6.0000", 360, 189, A::right},
            {"(5°)", 27, 205, A::right},
            {"5", 125, 205, A::right},
            {"   1.30900", 250, 205, A::right},
            {"    4.8000", 360, 205, A::right},
            {"(6°)", 27, 221, A::right},
            {"6", 125, 221, A::right},
            {"   1.57080", 250, 221, A::right},
            {"    4.0000", 360, 221, A::right},
        };
        QCOMPARE(texts.size(), expected.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& [text, x, y, alignment] = expected[i];
            QCOMPARE(texts[i].text, text);
            QCOMPARE(texts[i].x, x);
            QCOMPARE(texts[i].y, y);
            QCOMPARE(texts[i].alignment, alignment);
        }
    }

    void statistics_listing_length_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("line_height");
        QTest::addColumn<int>("texts");
        QTest::addColumn<int>("header_y");
        QTest::newRow("no series") << 0 << 16 << 0 << -1;
        QTest::newRow("11 values") << 11 << 16 << 13 << -1;
        QTest::newRow("12 values") << 12 << 16 << 41 << 125;
        QTest::newRow("line height 13") << 12 << 13 << 41 << 102; // 78 + 2 + 26 - 4
    }

    void statistics_listing_length()
    {
        QFETCH(int, n);
        QFETCH(int, line_height);
        QFETCH(int, texts);
        QFETCH(int, header_y);
        const Analysis a = analyse(random_series(n, 5));
        const auto listing =
            lay_out_statistics_listing("x", a.stats, a.waves.data(), a.layout, n, line_height);
        QCOMPARE(int(listing.size()), texts);
        if (header_y < 0)
            return;
        QCOMPARE(listing[13].text, std::string("Onde"));
        QCOMPARE(listing[13].y, header_y);
        std::vector<int> strongest;
        for (int k = 1; k <= 6; ++k)
            strongest.push_back(std::stoi(listing[13 + 4 * k + 1].text));
        QCOMPARE(strongest, (std::vector<int>(a.waves.rbegin(), a.waves.rbegin() + 6)));
    }

    void statistics_listing_of_one_value()
    {
        const Analysis a = analyse({2});
        const auto listing =
            lay_out_statistics_listing("x", a.stats, a.waves.data(), a.layout, 1, 16);
        QCOMPARE(listing.size(), std::size_t(13));
        QCOMPARE(listing[7].text, std::string("                nan"));
        QCOMPARE(listing[9].text, std::string("                nan"));
        QCOMPARE(listing[11].text, std::string("            0.00000"));
    }

    void wave_files_of_1_to_24()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const Analysis a = analyse(one_to(24));
        const WaveFilesResult result = export_wave_files(folder, 2, a.waves.data(), a.layout, 24);
        QCOMPARE(result.pairs_written, 2);
        QCOMPARE(result.failed_file, std::string());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"cose1.dat", "cose2.dat", "seno1.dat", "seno2.dat"}));
        // Waves 1 and 2 are the strongest: cos and sin of 2 pi t / 24 and 2 pi 2t / 24.
        QCOMPARE(first_line(folder + "/cose1.dat"), std::string("0.965926\r\n"));
        QCOMPARE(first_line(folder + "/seno1.dat"), std::string("0.258819\r\n"));
        QCOMPARE(first_line(folder + "/cose2.dat"), std::string("0.866025\r\n"));
        QCOMPARE(first_line(folder + "/seno2.dat"), std::string("0.500000\r\n"));
        for (const char* name : {"cose1.dat", "seno1.dat", "cose2.dat", "seno2.dat"})
            QCOMPARE(count_lines(folder + "/" + name), 24);
        const std::string cose1 = read_bytes(folder + "/cose1.dat");
        QVERIFY(cose1.find("\n-0.866025\r\n") != std::string::npos); // t = 10: cos(5 pi / 6)
        QVERIFY(cose1.ends_with("\r\n1.000000\r\n"));                // t = 24: a full turn
        QCOMPARE(std::count(cose1.begin(), cose1.end(), '\r'), 24);
        std::string expected;
        for (int t = 1; t <= 24; ++t)
            expected += QString::asprintf("%f\r\n", std::sin(2 * M_PI * 2 * t / 24)).toStdString();
        QCOMPARE(read_bytes(folder + "/seno2.dat"), expected);
    }

    void wave_file_counts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("pairs");
        QTest::addColumn<int>("written");
        QTest::newRow("more pairs than waves") << 5 << 12 << 2;
        QTest::newRow("no pair") << 24 << 0 << 0;
        QTest::newRow("negative") << 24 << -3 << 0;
        QTest::newRow("one value") << 1 << 6 << 0;
    }

    void wave_file_counts()
    {
        QFETCH(int, n);
        QFETCH(int, pairs);
        QFETCH(int, written);
        QTemporaryDir dir;
        const Analysis a = analyse(random_series(n, 9));
        const WaveFilesResult result =
            export_wave_files(dir.path().toStdString(), pairs, a.waves.data(), a.layout, n);
        QCOMPARE(result.pairs_written, written);
        QVERIFY(result.failed_file.empty());
        QCOMPARE(int(QDir(dir.path()).entryList(QDir::Files).size()), 2 * written);
    }

    void wave_files_stop_at_a_failed_write_data()
    {
        QTest::addColumn<QString>("blocked"); // a folder of this name stands in the way
        QTest::addColumn<int>("written");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("first file") << "cose1.dat" << 0 << QStringList{};
        QTest::newRow("sine of the second pair")
            << "seno2.dat" << 1 << QStringList{"cose1.dat", "cose2.dat", "seno1.dat"};
    }

    void wave_files_stop_at_a_failed_write()
    {
        QFETCH(QString, blocked);
        QFETCH(int, written);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(blocked));
        const Analysis a = analyse(one_to(24));
        const WaveFilesResult result =
            export_wave_files(dir.path().toStdString(), 4, a.waves.data(), a.layout, 24);
        QCOMPARE(result.pairs_written, written);
        QCOMPARE(QString::fromStdString(result.failed_file), blocked);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
    }

    // A real failing write: the file size limit lets nothing through, and the old wave file
    // that was in place stays as it was.
    void wave_files_keep_old_files_when_the_disk_refuses()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        {
            std::ofstream old(folder + "/cose1.dat", std::ios::binary);
            old << "old\r\n";
        }
        const Analysis a = analyse(one_to(24));
        const int status = exit_status_with_file_limit(16, [&] {
            const WaveFilesResult r = export_wave_files(folder, 3, a.waves.data(), a.layout, 24);
            return r.pairs_written == 0 && r.failed_file == "cose1.dat" ? 0 : 1;
        });
        QCOMPARE(status, 0);
        QCOMPARE(read_bytes(folder + "/cose1.dat"), std::string("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"cose1.dat"});
    }

    void texts_ignore_an_italian_locale()
    {
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (scripts/setup.sh generates it)");
        const Analysis a = analyse(one_to(24));
        const auto listing =
            lay_out_statistics_listing("x", a.stats, a.waves.data(), a.layout, 24, 16);
        QTemporaryDir dir;
        export_wave_files(dir.path().toStdString(), 1, a.waves.data(), a.layout, 24);
        std::setlocale(LC_ALL, "C");
        QCOMPARE(listing[5].text, std::string("           12.50000"));
        QCOMPARE(listing[19].text, std::string("   0.26180"));
        QCOMPARE(first_line(dir.path().toStdString() + "/cose1.dat"), std::string("0.965926\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestAnalysis)
#include "test_analysis.moc"
