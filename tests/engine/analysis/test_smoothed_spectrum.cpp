// Tests of the smoothed spectrum against its definitions computed directly in long double, of
// Fisher's test against exact rational arithmetic and the inclusion-exclusion bounds, and of the
// report and keys made from the result.
#include "analysis/fisher_test.h"
#include "analysis/smoothed_spectrum.h"

#include <QtTest>

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;
using Long = long double;

// The estimate straight from its definitions, O(N^2).
struct DirectEstimate {
    // Entry k - 1 belongs to the ordinate at k = 1 .. N/2, as in density. Both are already divided
    // by the taper correction u2, so they compare directly with the raw and density of the
    // computed result.
    std::vector<Long> raw;
    std::vector<Long> density;
    // Equivalent degrees of freedom of the chi-square band, from the sum of squared kernel
    // coefficients and the taper's u2 and u4.
    Long df = 0;
    Long bandwidth = 0;
    // Largest share of one ordinate in the total, taken from the series with its mean removed but
    // without the taper, unlike the fields above.
    Long fisher_g = 0;
};

// The modified Daniell kernels convolved in turn, as coefficients over -M .. M.
std::vector<Long> direct_kernel(const std::vector<int>& widths)
{
    // Starting from the single coefficient 1 makes an empty width list the identity kernel, which
    // leaves the periodogram unsmoothed.
    std::vector<Long> kernel{1};
    for (int w : widths) {
        // Width w reaches h = (w - 1) / 2 ordinates to either side. Width 1 gives h = 0, where 1 /
        // (4h) would divide by zero, so that case gets the single coefficient 1.
        const int h = (w - 1) / 2;
        std::vector<Long> daniell;
        if (h == 0) {
            daniell = {1};
        } else {
            // The end coefficients are half the inner ones, which makes the sum 1. Width 5 has h =
            // 2 and gives 1/8, 1/4, 1/4, 1/4, 1/8.
            for (int j = -h; j <= h; ++j)
                daniell.push_back(std::abs(j) == h ? 1.0L / (4 * h) : 1.0L / (2 * h));
        }
        // Convolving lengths a and b gives a + b - 1 coefficients, so odd lengths stay odd and the
        // kernel keeps a middle one. Widths 3 3 turn 1/4, 1/2, 1/4 into 1/16, 1/4, 3/8, 1/4, 1/16.
        std::vector<Long> next(kernel.size() + daniell.size() - 1, 0);
        for (std::size_t a = 0; a < kernel.size(); ++a)
            for (std::size_t b = 0; b < daniell.size(); ++b)
                next[a + b] += kernel[a] * daniell[b];
        kernel = next;
    }
    return kernel;
}

// |sum_t y_t exp(-2 pi i k t / N)|^2 / N, t = 1 .. N, with the angle reduced exactly.
Long ordinate(const std::vector<Long>& y, long long k)
{
    // A signed length keeps the products and remainders below in signed arithmetic.
    const auto n = static_cast<long long>(y.size());
    Long re = 0, im = 0;
    for (long long t = 1; t <= n; ++t) {
        // The remainder is taken in integers, before any rounding, so the angle stays below 2 pi
        // and the sine and cosine lose no digits at large k t. With n = 12, k = 5 and t = 7, 35
        // becomes 11.
        const Long angle = 2 * std::numbers::pi_v<Long> * static_cast<Long>((k * t) % n) / n;
        re += y[static_cast<std::size_t>(t - 1)] * std::cos(angle);
        im -= y[static_cast<std::size_t>(t - 1)] * std::sin(angle);
    }
    return (re * re + im * im) / n;
}

// Reference for compute_smoothed_spectrum, written as plain sums so that it shares no transform
// with it. It needs at least three values: with two there is no ordinate for Fisher's ratio, and
// total stays 0.
DirectEstimate direct_estimate(const std::vector<double>& x, const std::vector<int>& widths,
                               double p)
{
    const auto n = static_cast<long long>(x.size());
    Long mean = 0;
    for (double v : x)
        mean += v;
    mean /= n;
    std::vector<Long> plain(x.size()), tapered(x.size());
    // Number of values tapered at each end, rounded down: 17 values at p = 0.25 give 4, and 12 at
    // 0.1 give 1. The test checks taper_count against the same floor.
    const long long m = static_cast<long long>(std::floor(n * static_cast<Long>(p)));
    for (long long t = 1; t <= n; ++t) {
        Long w = 1;
        const long long from_end = n + 1 - t;
        // Distance to the nearer end, counted from 1, which makes the weights symmetric.
        const long long s = std::min(t, from_end);
        // With m = 2 the two outer weights are about 0.146 and 0.854. When m is 0 no s passes,
        // since s starts at 1, and so the division by m is never reached.
        if (s <= m)
            w = 0.5L * (1 - std::cos(std::numbers::pi_v<Long> * (2 * s - 1) / (2.0L * m)));
        // The untapered deviations are kept beside the tapered ones because the Fisher ratio
        // further down is taken from them.
        plain[static_cast<std::size_t>(t - 1)] = x[static_cast<std::size_t>(t - 1)] - mean;
        tapered[static_cast<std::size_t>(t - 1)] = w * plain[static_cast<std::size_t>(t - 1)];
    }
    std::vector<Long> i_full(x.size());
    for (long long k = 0; k < n; ++k)
        i_full[static_cast<std::size_t>(k)] = ordinate(tapered, k);
    // Removing the mean empties the ordinate at frequency zero, and a kernel reaching over k = 0
    // would pull the low frequencies down with it. The mean of its two neighbours stands in. They
    // must be computed first, hence the separate step after the loop.
    i_full[0] = (i_full[1] + i_full[static_cast<std::size_t>(n - 1)]) / 2;

    // The taper lowers the mean square of the weights to u2 and their mean fourth power to u4. At
    // p = 0.1 they are 0.875 and 0.8546875; at p = 0 both are 1 and the corrections vanish.
    const Long u2 = 1 - 1.25L * p;
    const Long u4 = 1 - (93.0L / 64) * p;
    const std::vector<Long> kernel = direct_kernel(widths);
    // The kernel has 2M + 1 coefficients, so the integer half is M and the coefficient for offset
    // j sits at j + half.
    const long long half = static_cast<long long>(kernel.size() / 2);
    DirectEstimate d;
    Long squares = 0, moment = 0;
    for (long long j = -half; j <= half; ++j) {
        const Long c = kernel[static_cast<std::size_t>(j + half)];
        squares += c * c;
        // The 1/12 is the variance of a box one ordinate wide. It keeps the bandwidth above zero
        // for the one-coefficient kernel, which gets sqrt(1/12) / N.
        moment += c * (static_cast<Long>(j * j) + 1.0L / 12);
    }
    // Without taper, widths 3 3 have squares summing to 70/256, so df = 2 * 256 / 70, about 7.3.
    // The single coefficient 1 gives 2. A taper makes u4 / u2^2 greater than 1 and lowers df.
    d.df = 2 / squares / (u4 / (u2 * u2));
    d.bandwidth = std::sqrt(moment) / n;
    for (long long k = 1; k <= n / 2; ++k) {
        Long s = 0;
        for (long long j = -half; j <= half; ++j) {
            // The periodogram is periodic in k, so offsets past either end wrap around. C++
            // remainders keep the sign of the dividend, hence the added n: with n = 12, k = 1 and
            // j = 3, -2 becomes 10.
            const long long index = (((k - j) % n) + n) % n;
            s += kernel[static_cast<std::size_t>(j + half)] *
                 i_full[static_cast<std::size_t>(index)];
        }
        // No smoothing here, just the taper correction. The ordinate replaced at k = 0 never
        // appears in raw, though it may enter the smoothed sum.
        d.raw.push_back(i_full[static_cast<std::size_t>(k)] / u2);
        d.density.push_back(s / u2);
    }
    Long largest = 0, total = 0;
    // Stopping at (n - 1) / 2 leaves out the ordinate at frequency 1/2 that an even length has,
    // while density keeps it. For n = 12 Fisher's ratio uses 5 ordinates and density has 6 points.
    for (long long k = 1; k <= (n - 1) / 2; ++k) {
        const Long v = ordinate(plain, k);
        largest = std::max(largest, v);
        total += v;
    }
    d.fisher_g = largest / total;
    return d;
}

// A level of 10, a wave of period 7 with amplitude 3, one of period 3.5 with amplitude 1, and unit
// noise. When n is a multiple of 7 both waves fall exactly on an ordinate: for n = 70, on 10 and
// 20.
std::vector<double> noisy_waves(int n, unsigned seed)
{
    // A fixed seed repeats the series from run to run. The standard doesn't fix the algorithm of
    // normal_distribution, so another library may give other values; expected results are
    // therefore computed from the same x and not stored as numbers.
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t)
        x[static_cast<std::size_t>(t)] = 10 + 3 * std::sin(2 * std::numbers::pi * t / 7.0) +
                                         std::cos(2 * std::numbers::pi * t / 3.5) + noise(gen);
    return x;
}

// Fisher's upper tail at g = num / den by exact rational arithmetic: the sum of
// (-1)^(j-1) C(m, j) (den - j num)^(m-1) over j num < den, divided by den^(m-1).
cpp_rational exact_upper_tail(long long m, const cpp_int& num, const cpp_int& den)
{
    // Everything stays a whole number over the common denominator den^(m-1), so the alternating
    // signs cancel without rounding.
    cpp_int sum = 0;
    cpp_int choose = 1;
    // The bound keeps the base den - j num positive. No check against m is needed: at j = m + 1
    // the factor m - j + 1 is 0, and choose stays 0 from there on.
    for (long long j = 1; j * num < den; ++j) {
        // Multiplying before dividing keeps the integer division exact, because the product is j
        // times the next binomial. For m = 5 the values run 5, 10, 10, 5, 1.
        choose = choose * (m - j + 1) / j;
        const cpp_int term = choose * boost::multiprecision::pow(cpp_int(den - j * num),
                                                                 static_cast<unsigned>(m - 1));
        // Odd terms add and even ones subtract. For m = 2 and g = 3/4 there is one term, 2 * (4 -
        // 3) = 2, and over 4^1 the tail is 1/2.
        if (j % 2 == 1)
            sum += term;
        else
            sum -= term;
    }
    return cpp_rational(sum, boost::multiprecision::pow(den, static_cast<unsigned>(m - 1)));
}

// T_j = C(m, j) (1 - j g)^(m-1) in long double, for the inclusion-exclusion bounds.
Long fisher_term(long long m, double g, long long j)
{
    // Past this point the term is absent from the sum, and log1p would get -1 or less. At g = 1/2
    // it makes the second and third terms zero.
    if (static_cast<Long>(j) * g >= 1)
        return 0;
    // Logarithms of factorials avoid forming m! for m in the millions. The callers use j = 1 .. 3,
    // far below m, so the arguments stay positive.
    const Long log_choose = std::lgamma(static_cast<Long>(m + 1)) -
                            std::lgamma(static_cast<Long>(j + 1)) -
                            std::lgamma(static_cast<Long>(m - j + 1));
    // log1p keeps the digits of a small j g that 1 - j g would round away; at m = 5000000 some
    // tests use a g near 4.5e-6.
    return std::exp(log_choose + (m - 1) * std::log1p(-static_cast<Long>(j) * g));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the test of the same name. The tests share no state: each builds its series with noisy_waves
// or by hand, runs the engine, and checks the result against the reference functions above.
class TestSmoothedSpectrum : public QObject {
    Q_OBJECT

  private slots:
    void kernel_widths_are_read_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVector<int>>("widths");
        QTest::newRow("two") << "3 3" << true << QVector<int>{3, 3};
        QTest::newRow("blanks around") << "  5\t7 " << true << QVector<int>{5, 7};
        // A lone 0 is accepted as an empty list. Width 1 in the next row stays a list of one,
        // although both lead to the same one-coefficient kernel.
        QTest::newRow("raw") << "0" << true << QVector<int>{};
        QTest::newRow("width one") << "1" << true << QVector<int>{1};
        // One bad width rejects the whole answer, even after a good one.
        QTest::newRow("even") << "3 4" << false << QVector<int>{};
        QTest::newRow("negative") << "-3" << false << QVector<int>{};
        QTest::newRow("raw with others") << "0 3" << false << QVector<int>{};
        QTest::newRow("not a number") << "3x" << false << QVector<int>{};
        QTest::newRow("decimal") << "3.0" << false << QVector<int>{};
        QTest::newRow("empty") << "" << false << QVector<int>{};
        QTest::newRow("only blanks") << "   " << false << QVector<int>{};
    }

    void kernel_widths_are_read()
    {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        QFETCH(QVector<int>, widths);
        // The 99 is a marker: a rejected answer must leave the caller's list as it was, and an
        // accepted one must replace it instead of appending.
        std::vector<int> read{99};
        QCOMPARE(parse_kernel_widths(answer.toStdString(), read), accepted);
        if (accepted)
            QCOMPARE(QVector<int>(read.begin(), read.end()), widths);
        else
            QCOMPARE(read, std::vector<int>{99});
    }

    void kernel_is_the_convolution_of_the_widths_data()
    {
        QTest::addColumn<QVector<int>>("widths");
        QTest::newRow("none") << QVector<int>{};
        QTest::newRow("one") << QVector<int>{1};
        QTest::newRow("3") << QVector<int>{3};
        QTest::newRow("3 3") << QVector<int>{3, 3};
        QTest::newRow("5 7 3") << QVector<int>{5, 7, 3};
        QTest::newRow("1 9") << QVector<int>{1, 9};
        // The half widths 50 and 100 add up, so this kernel runs from -150 to 150 and has 301
        // coefficients.
        QTest::newRow("101 201 wide") << QVector<int>{101, 201};
    }

    void kernel_is_the_convolution_of_the_widths()
    {
        QFETCH(QVector<int>, widths);
        const std::vector<int> w(widths.begin(), widths.end());
        const std::vector<double> kernel = daniell_kernel(w);
        const std::vector<Long> direct = direct_kernel(w);
        // The reference kernel holds both sides with its centre at half, whereas daniell_kernel
        // returns the centre and one side, hence half + 1 entries.
        const std::size_t half = direct.size() / 2;
        QCOMPARE(kernel.size(), half + 1);
        Long total = 0;
        for (std::size_t j = 0; j <= half; ++j) {
            QVERIFY(std::fabs(kernel[j] - static_cast<double>(direct[half + j])) < 1e-16);
            // A coefficient off the centre stands for its mirror image too, so it counts twice in
            // the sum, which must be 1.
            total += kernel[j] * (j == 0 ? 1 : 2);
        }
        QVERIFY(std::fabs(total - 1) < 1e-15);
    }

    void estimate_matches_its_definition_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QVector<int>>("widths");
        QTest::addColumn<double>("taper");
        QTest::newRow("n 3 raw") << 3 << QVector<int>{} << 0.0;
        QTest::newRow("n 12 3 3") << 12 << QVector<int>{3, 3} << 0.1;
        QTest::newRow("n 17 odd, 5") << 17 << QVector<int>{5} << 0.25;
        // At p = 0.5 and n = 40 the taper covers 20 values from each end, so no value keeps the
        // full weight 1.
        QTest::newRow("n 40 5 7, whole taper") << 40 << QVector<int>{5, 7} << 0.5;
        QTest::newRow("n 61 prime, 1 3") << 61 << QVector<int>{1, 3} << 0.1;
        // Thirteen coefficients over thirteen ordinates: the widest kernel that uses no ordinate
        // twice as it wraps around.
        QTest::newRow("kernel as wide as the series") << 13 << QVector<int>{13} << 0.0;
        // 81 coefficients: the convolution through the Fourier transform.
        QTest::newRow("n 300 wide kernel") << 300 << QVector<int>{41, 41} << 0.1;
    }

    void estimate_matches_its_definition()
    {
        QFETCH(int, n);
        QFETCH(QVector<int>, widths);
        QFETCH(double, taper);
        const std::vector<double> x = noisy_waves(n, 7 + static_cast<unsigned>(n));
        const SmoothingSettings settings{std::vector<int>(widths.begin(), widths.end()), taper};
        // Asserts the precondition first; a kernel wider than the series gives an empty result, as
        // constant_series_has_no_test shows.
        QVERIFY(kernel_fits(settings.widths, n));
        const SmoothedSpectrum r = compute_smoothed_spectrum(x.data(), n, settings, {});
        const DirectEstimate d = direct_estimate(x, settings.widths, taper);
        QCOMPARE(r.count, n);
        QCOMPARE(r.taper_count, static_cast<int>(std::floor(n * taper)));
        QCOMPARE(r.density.size(), static_cast<std::size_t>(n / 2));
        QVERIFY(std::fabs(r.df - d.df) <= 1e-14 * d.df);
        QVERIFY(std::fabs(r.bandwidth - d.bandwidth) <= 1e-14 * d.bandwidth);
        // The tolerances scale with the largest ordinate, not with the one compared: rounding in a
        // transform is of the order of the largest values, and a tiny ordinate can't keep its own
        // relative digits.
        Long largest = 0;
        for (Long v : d.raw)
            largest = std::max(largest, v);
        for (std::size_t i = 0; i < d.density.size(); ++i) {
            QVERIFY2(std::fabs(r.raw[i] - d.raw[i]) <= 1e-12 * largest,
                     qPrintable(QString::number(i)));
            QVERIFY2(std::fabs(r.density[i] - d.density[i]) <= 1e-12 * largest,
                     qPrintable(QString::number(i)));
            // The band is df s / chi2 quantile: the quantiles hold the band's ends.
            QVERIFY(std::fabs(r.lower_95[i] * r.chi2_upper - r.df * r.density[i]) <=
                    1e-13 * r.df * largest);
            // The upper end belongs to the lower quantile, since dividing by the smaller number
            // gives the larger bound. Both checks are multiplied out, so they need no division.
            QVERIFY(std::fabs(r.upper_95[i] * r.chi2_lower - r.df * r.density[i]) <=
                    1e-13 * r.df * largest);
            QVERIFY(r.lower_95[i] <= r.density[i] && r.density[i] <= r.upper_95[i]);
        }
        QCOMPARE(r.fisher_ordinates, static_cast<std::int64_t>((n - 1) / 2));
        QVERIFY(std::fabs(r.fisher_g - d.fisher_g) <= 1e-12 * d.fisher_g);
    }

    void raw_periodogram_band_has_two_degrees_of_freedom()
    {
        // Kernel "0" without taper: df = 2, whose chi2 quantiles are -2 log(1 - q).
        const std::vector<double> x = noisy_waves(50, 3);
        const SmoothedSpectrum r = compute_smoothed_spectrum(x.data(), 50, {{}, 0.0}, {});
        // One coefficient of 1 and no taper give df = 2 / 1 / 1. For doubles QCOMPARE allows a
        // relative difference of about 1e-12, so this isn't a test of equal bits.
        QCOMPARE(r.df, 2.0);
        // The quantiles are about 0.0506 and 7.378, which makes the band run from roughly 0.27 to
        // 39.5 times the estimate.
        QVERIFY(std::fabs(r.chi2_lower - -2 * std::log(0.975)) < 1e-13);
        QVERIFY(std::fabs(r.chi2_upper - -2 * std::log(0.025)) < 1e-13);
        QVERIFY(std::fabs(r.bandwidth - std::sqrt(1.0 / 12) / 50) < 1e-17);
        for (std::size_t i = 0; i < r.density.size(); ++i)
            QCOMPARE(r.density[i], r.raw[i]);
    }

    void progress_is_one_phase_of_four_steps()
    {
        // Every start call is recorded with its total, so a second phase would show as a second
        // entry even if the steps still added up to four.
        struct Counting : ProgressSink {
            std::vector<int> starts;
            int steps = 0;
            void start(int total) override { starts.push_back(total); }
            void advance(int s) override { steps += s; }
        } progress;
        const std::vector<double> x = noisy_waves(30, 1);
        compute_smoothed_spectrum(x.data(), 30, {{3}, 0.1}, {}, &progress);
        QCOMPARE(progress.starts, std::vector<int>{4});
        QCOMPARE(progress.steps, 4);
    }

    void ranked_waves_are_compared_with_the_density()
    {
        const int n = 70;
        const std::vector<double> x = noisy_waves(n, 11);
        // With n = 70 the valid indices are 1 .. 35, so 0 and 36 drop out. Index 4 would be the
        // seventh valid one and is cut off. The order of the rest must be kept.
        const std::vector<int> ranked{10, 20, 3, 35, 0, 36, 1, 2, 4};
        const SmoothedSpectrum r = compute_smoothed_spectrum(x.data(), n, {{3, 3}, 0.1}, ranked);
        // Indices outside 1 .. N/2 are passed over, and six are taken.
        const std::vector<int> expected{10, 20, 3, 35, 1, 2};
        QCOMPARE(r.waves.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const WaveAgainstDensity& w = r.waves[k];
            QCOMPARE(w.index, expected[k]);
            QCOMPARE(w.frequency, expected[k] / 70.0);
            QCOMPARE(w.period, 70.0 / expected[k]);
            // raw and density start at index 1, hence the shift by one.
            const std::size_t i = static_cast<std::size_t>(expected[k] - 1);
            QCOMPARE(w.ratio, r.raw[i] / r.density[i]);
        }
        // Wave 10 (period 7) stands far above the smoothed density around it.
        QVERIFY(r.waves[0].ratio > 1.5);
    }

    void fisher_tails_match_exact_rationals_data()
    {
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        // With a single ordinate its share is 1 whatever the data, so the upper tail at 1/2 is 1.
        QTest::newRow("m 1") << 1 << 1 << 2;
        QTest::newRow("m 2") << 2 << 3 << 4;
        QTest::newRow("m 5 g 1/3") << 5 << 1 << 3;
        QTest::newRow("m 10 near 1/m") << 10 << 1 << 9;
        QTest::newRow("m 10 g 2/9") << 10 << 2 << 9;
        QTest::newRow("m 30 g 1/25") << 30 << 1 << 25;
        QTest::newRow("m 60 g 3/40") << 60 << 3 << 40;
        QTest::newRow("m 60 near 1/m") << 60 << 1 << 59;
        QTest::newRow("m 200 g 1/20") << 200 << 1 << 20;
        QTest::newRow("m 200 g 1/150") << 200 << 1 << 150;
        QTest::newRow("m 300 g 1/250") << 300 << 1 << 250;
        // The first term, 400 (15/16)^399, is about 2.6e-9 and dominates the sum, so this row
        // checks the relative accuracy of a small upper tail.
        QTest::newRow("m 400 dominant") << 400 << 1 << 16;
    }

    void fisher_tails_match_exact_rationals()
    {
        QFETCH(int, m);
        QFETCH(int, num);
        QFETCH(int, den);
        // The sum is taken at the double nearest num / den, a fraction over 2^60.
        const double g = static_cast<double>(num) / den;
        // Scaling by 2^60 gives a whole number as long as g is at least 1/256, where the last of
        // its 53 bits is worth 2^-60. The smallest g in the table is 1/250; a smaller one could
        // lose bits in the cast, which the next check would catch.
        const cpp_rational exact_g(static_cast<long long>(std::ldexp(g, 60)), cpp_int(1) << 60);
        QCOMPARE(exact_g.convert_to<double>(), g);
        const cpp_int top = boost::multiprecision::numerator(exact_g);
        const cpp_int bottom = boost::multiprecision::denominator(exact_g);
        const cpp_rational upper = exact_upper_tail(m, top, bottom);
        const double exact_upper = upper.convert_to<double>();
        // The subtraction is done on rationals and converted afterwards. In double, 1 - upper
        // would lose the digits of a lower tail near zero.
        const double exact_lower = (1 - upper).convert_to<double>();
        const FisherTails tails = fisher_g_tails(m, g);
        QVERIFY2(std::fabs(tails.upper - exact_upper) <= 1e-14 * exact_upper,
                 qPrintable(QString::number(tails.upper, 'g', 17)));
        // Where the upper tail is near 1, the lower one is computed by its own positive sums and
        // keeps its relative digits; elsewhere it is the complement.
        if (exact_lower < 1e-3 && m >= 2)
            QVERIFY2(std::fabs(tails.lower - exact_lower) <= 1e-12 * exact_lower ||
                         std::fabs(tails.lower - exact_lower) <= 1e-17,
                     qPrintable(QString::number(tails.lower, 'g', 17)));
        else
            QVERIFY(std::fabs(tails.lower - exact_lower) <= 1e-14);
    }

    void fisher_tails_at_the_ends()
    {
        // The largest share is never below 1/m, and never above 1.
        for (long long m : {2LL, 17LL, 5000000LL}) {
            const FisherTails at_mean = fisher_g_tails(m, 1.0 / static_cast<double>(m));
            QCOMPARE(at_mean.upper, 1.0);
            // Against 0.0 the fuzzy comparison of QCOMPARE has no margin, so the lower tail must
            // be exactly zero here, as must the upper one at g = 1.
            QCOMPARE(at_mean.lower, 0.0);
            QCOMPARE(fisher_g_tails(m, 1.0).upper, 0.0);
            QCOMPARE(fisher_g_tails(m, 0.0).upper, 1.0);
        }
        // With one ordinate the share is always 1, so reaching g = 1 is certain, unlike for the
        // larger m above.
        QCOMPARE(fisher_g_tails(1, 1.0).upper, 1.0);
        // No ordinates, or a g that is not a number, must give NaN and not a probability that
        // looks valid.
        QVERIFY(std::isnan(fisher_g_tails(0, 0.5).upper));
        QVERIFY(std::isnan(fisher_g_tails(10, std::nan("")).upper));
    }

    void fisher_tail_of_a_dominant_wave_at_large_m_data()
    {
        QTest::addColumn<double>("mg"); // m g, about log m + the level
        // The tail is close to m exp(-m g): for m = 5000000, exp(15.42 - 22.33) is about 1e-3.
        QTest::newRow("p about 1e-3") << 22.33;
        QTest::newRow("p about 1e-10") << 38.4;
        QTest::newRow("p about 1e-100") << 245.0;
        // Here (1 - g)^(m-1) is 2^-4999999, too small for a long double, so both bounds become 0
        // and the computed tail must be 0 as well.
        QTest::newRow("g one half") << 2500000.0;
    }

    void fisher_tail_of_a_dominant_wave_at_large_m()
    {
        // Inclusion-exclusion: S1 - S2 <= p <= S1 - S2 + S3, from lgamma in long double.
        QFETCH(double, mg);
        const long long m = 5000000;
        const double g = mg / static_cast<double>(m);
        const Long t1 = fisher_term(m, g, 1);
        const Long t2 = fisher_term(m, g, 2);
        const Long t3 = fisher_term(m, g, 3);
        const double p = fisher_g_tails(m, g).upper;
        // lgamma of 5e6 in long double leaves about 1e-11 of each term.
        const Long slack = 1e-10L;
        // In the first row the third term is near 1.7e-10 against a tail of 1e-3, so the two
        // bounds pin p down to about seven digits. The slack covers the rounding of the bounds
        // themselves.
        QVERIFY2(p >= (t1 - t2) * (1 - slack), qPrintable(QString::number(p, 'g', 17)));
        QVERIFY2(p <= (t1 - t2 + t3) * (1 + slack), qPrintable(QString::number(p, 'g', 17)));
    }

    void fisher_lower_tail_ways_agree()
    {
        // The inversion for large m against the B-spline recursion, exact to rounding, where
        // the alternating sum cancels: x = m (1 - g)^(m-1) from 3 to 100.
        const long long m = 12000;
        for (double x : {3.0, 30.0, 100.0}) {
            // Solves x = m exp(-m g) for g, which is close to the x named above when g is small.
            // For x = 3 it gives log(4000) / 12000, about 6.9e-4.
            const double g = std::log(static_cast<double>(m) / x) / static_cast<double>(m);
            const double recursion = fisher_lower_tail_by_recursion(m, g);
            const double inversion = fisher_lower_tail_by_inversion(m, g);
            QVERIFY2(
                std::fabs(inversion - recursion) <= 1e-11 * recursion,
                qPrintable(QString("%1 %2").arg(recursion, 0, 'g', 17).arg(inversion, 0, 'g', 17)));
            // And the tails that the test answers are those.
            const FisherTails tails = fisher_g_tails(m, g);
            QVERIFY(std::fabs(tails.lower - recursion) <= 1e-11 * recursion);
        }
    }

    void fisher_lower_tail_nears_its_limit_at_large_m()
    {
        // As m grows, P(G <= g) tends to exp(-x), x = m (1 - g)^(m-1), with a relative error of
        // order x^2 (log m)^2 / m; from x = 10 on, the alternating sum could not reach it.
        const long long m = 5000000;
        // For m = 5000000 this is about 4.8e-5. Multiplied by x^2 it allows a relative difference
        // near 0.5 at x = 100, where the limit itself is about 4e-44, and a far tighter one at x =
        // 1.
        const double order = std::pow(std::log(static_cast<double>(m)), 2) / static_cast<double>(m);
        for (double x : {1.0, 10.0, 100.0}) {
            const double g = std::log(static_cast<double>(m) / x) / static_cast<double>(m);
            const double limit =
                std::exp(-static_cast<double>(m) * std::pow(1 - g, static_cast<double>(m - 1)));
            const FisherTails tails = fisher_g_tails(m, g);
            QVERIFY2(std::fabs(tails.lower - limit) <= x * x * order * limit,
                     qPrintable(QString::number(tails.lower, 'g', 17)));
            // The two tails must be complements even where one of them is tiny.
            QVERIFY(std::fabs(tails.upper + tails.lower - 1) <= 1e-15);
        }
    }

    void flat_periodogram_is_no_wave()
    {
        // One impulse: every ordinate is 1/N, g = 1/m up to rounding, and p is 1, where the
        // alternating sum's terms would reach 1e300.
        for (int n : {101, 4001, 200001}) {
            std::vector<double> x(static_cast<std::size_t>(n), 0.0);
            // The height and place of the impulse don't matter: shifting it changes the phase of
            // the ordinates but not their size, and g is a ratio.
            x[static_cast<std::size_t>(n / 3)] = 5;
            const SmoothedSpectrum r = compute_smoothed_spectrum(x.data(), n, {{3}, 0.0}, {});
            QVERIFY(std::fabs(r.fisher_g * r.fisher_ordinates - 1) < 1e-9);
            QVERIFY2(r.fisher.upper >= 1 - 1e-12 && r.fisher.upper <= 1,
                     qPrintable(QString::number(r.fisher.upper, 'g', 17)));
        }
    }

    void constant_series_has_no_test()
    {
        // The mean of twenty values of 4.5 is exact, so all deviations are exactly zero. That
        // makes the density exactly 0 and the Fisher ratio 0/0, reported as NaN.
        const std::vector<double> x(20, 4.5);
        const SmoothedSpectrum r = compute_smoothed_spectrum(x.data(), 20, {{3, 3}, 0.1}, {});
        QVERIFY(std::isnan(r.fisher_g));
        QVERIFY(std::isnan(r.fisher.upper));
        for (double v : r.density)
            QCOMPARE(v, 0.0);
        // Too few values, or a kernel wider than the series: no points and no test.
        for (const auto& [n, widths] : {std::pair{2, std::vector<int>{}}, {5, {7}}}) {
            // Just the first n of the twenty values are read. Wave 1 is asked for on purpose: it
            // must not appear when there is no density to compare it with.
            const SmoothedSpectrum none =
                compute_smoothed_spectrum(x.data(), n, {widths, 0.1}, {1});
            QVERIFY(none.density.empty() && none.waves.empty());
            QVERIFY(std::isnan(none.fisher.upper));
        }
    }

    void report_and_keys_come_from_the_result_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("step");
        QTest::newRow("short") << 41 << 1;
        // An odd N = 2L + 1 has L points, the most that are listed whole. The next row has L + 1
        // points and switches to every second one.
        QTest::newRow("longest listed whole") << 2 * table_points_limit + 1 << 1;
        QTest::newRow("listed every second") << 2 * table_points_limit + 2 << 2;
    }

    void report_and_keys_come_from_the_result()
    {
        QFETCH(int, n);
        QFETCH(int, step);
        const std::vector<double> x = noisy_waves(n, 5);
        const SmoothedSpectrum r = compute_smoothed_spectrum(x.data(), n, {{3, 3}, 0.1}, {6, 2});
        const ResultDescription d = describe_smoothed_spectrum(r);
        QCOMPARE(d.word, std::string("smoothed_spectrum"));
        QCOMPARE(d.report_name, std::string("QLspettro.txt"));
        const std::size_t points = r.density.size();
        // Division rounded up, since the first point is listed whatever the step: 21 points at
        // step 2 give 11 rows.
        const std::size_t listed =
            (points + static_cast<std::size_t>(step) - 1) / static_cast<std::size_t>(step);
        QCOMPARE(d.keys.size(), 5 + 5 * listed);
        // The five summary keys come first and in this order; the offsets of the per-point keys
        // below depend on it.
        const std::vector<std::pair<std::string, double>> head{
            {"points", static_cast<double>(points)},
            {"df", r.df},
            {"bandwidth", r.bandwidth},
            {"fisher_g", r.fisher_g},
            {"fisher_p_value", r.fisher.upper}};
        for (std::size_t k = 0; k < head.size(); ++k) {
            QCOMPARE(d.keys[k].key, head[k].first);
            QCOMPARE(d.keys[k].value, head[k].second);
        }
        // Index of the last listed point, which may not be the last point: 20 points at step 2 end
        // at index 18.
        const std::size_t last = (listed - 1) * static_cast<std::size_t>(step);
        for (std::size_t i : {std::size_t{0}, last}) {
            // Keys are placed by row but named by point index. At step 2, point 2 is row 1, so its
            // five keys start at 10 and the first is frequency[2].
            const std::size_t at = 5 + 5 * (i / static_cast<std::size_t>(step));
            QCOMPARE(d.keys[at].key, "frequency[" + std::to_string(i) + "]");
            QCOMPARE(d.keys[at].value, static_cast<double>(i + 1) / n);
            QCOMPARE(d.keys[at + 1].key, "raw[" + std::to_string(i) + "]");
            QCOMPARE(d.keys[at + 1].value, r.raw[i]);
            QCOMPARE(d.keys[at + 2].value, r.density[i]);
            QCOMPARE(d.keys[at + 3].value, r.lower_95[i]);
            QCOMPARE(d.keys[at + 4].key, "upper_95[" + std::to_string(i) + "]");
            QCOMPARE(d.keys[at + 4].value, r.upper_95[i]);
        }
        // The report: CR LF lines, the table's header and one row per listed point.
        QVERIFY(d.report.find('\n') != std::string::npos);
        std::size_t lines = 0;
        // The search resumes one past each line feed found. The check for at > 0 comes first, so
        // the character before is read only when there is one.
        for (std::size_t at = 0; (at = d.report.find('\n', at)) != std::string::npos; ++at) {
            QVERIFY(at > 0 && d.report[at - 1] == '\r');
            ++lines;
        }
        const std::size_t table = d.report.find("Frequenza\tPeriodo\tGrezzo\tStima\tInferiore");
        QVERIFY(table != std::string::npos);
        std::size_t rows = 0;
        // Counts the lines from the one after the header to the end of the report, so the table
        // has to stand last and end with a line break; text added below it would count as rows.
        for (std::size_t at = d.report.find('\n', table) + 1; at < d.report.size();
             at = d.report.find('\n', at) + 1)
            ++rows;
        QCOMPARE(rows, listed);
        // The ranked waves appear in the order they were passed, here 6 before 2, each with its
        // place in brackets.
        QVERIFY(d.report.find("(1) indice 6\t") != std::string::npos);
        QVERIFY(lines > rows);
    }
};

// Builds a main without an application object, which these tests don't need. The .moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestSmoothedSpectrum)
#include "test_smoothed_spectrum.moc"
