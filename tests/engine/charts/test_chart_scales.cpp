// Tests of the scales' arithmetic (round tick steps, tick values and labels), the min/max
// pyramid and the pixel columns of a range, the zoom and pan arithmetic, and the plot viewport
// and the zoomed line chart on an image.
#include "analysis/statistics.h"
#include "charts/axis_ticks.h"
#include "charts/chart_scales.h"
#include "charts/line_chart.h"
#include "charts/min_max_pyramid.h"
#include "charts/plot_viewport.h"
#include "charts/primitives.h"
#include "charts/range_chart.h"
#include "charts/smoothed_spectrum_chart.h"
#include "charts/zoom_range.h"
#include "support/chart_checks.h"
#include "surfaces/qimage_surface.h"

#include <QtTest>

#include <QFontMetrics>
#include <QGuiApplication>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace quilmor;

// Lets Qt Test carry an IndexRange in a data table. zoom_arithmetic_data declares columns of this
// type and zoom_arithmetic fetches them. The macro specialises a Qt template, so it has to stand
// outside any other namespace and before the first use of the type.
Q_DECLARE_METATYPE(quilmor::IndexRange)

namespace {

// A NaN is unequal to everything, itself included, so a plain comparison cannot find it; the loops
// below test x != x instead.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// Joins the labels of a whole axis into one string, so that a single comparison covers count,
// order and format. The step and the largest magnitude are the same for each label, as they are on
// one axis: the ticks of -3 to 5 give "-2 0 2 4".
QString joined_labels(const AxisTicks& ticks, double largest)
{
    QStringList parts;
    for (double v : ticks.values)
        parts << QString::fromStdString(tick_label(v, ticks.step, largest));
    return parts.join(' ');
}

// Whether step is 1, 2 or 5 times a power of ten.
bool is_round_step(double step)
{
    // Takes out the power of ten and looks at what is left. For 0.2 the logarithm is about -0.7,
    // its floor -1, the base 0.1 and the rest 2. The step must be above zero, as log10 gives no
    // finite value otherwise.
    const double base = std::pow(10.0, std::floor(std::log10(step)));
    const double m = step / base;
    // A rest of 10 counts too: where log10 of a power of ten comes out a rounding below the whole
    // number, floor gives the decade beneath it and the rest is 10 instead of 1.
    return std::fabs(m - 1) < 1e-9 || std::fabs(m - 2) < 1e-9 || std::fabs(m - 5) < 1e-9 ||
           std::fabs(m - 10) < 1e-9;
}

} // namespace

// A surface that draws on an image and keeps every text drawn, with where it was drawn.
class TextRecordingSurface final : public DrawingSurface {
  public:
    // One recorded call of draw_text. With right_aligned set, x is the right edge of the text and
    // its left edge is x less the text's width; labels_are_whole_and_below_the_title measures it
    // that way.
    struct Text {
        int x, y;
        std::string text;
        bool right_aligned;
    };
    // Keeps only a reference, so the target has to outlive this surface. The sizes and font
    // measures come from the target, which gives a chart the same layout here as when it is drawn
    // on the target directly.
    explicit TextRecordingSurface(QImageSurface& target) : target_(target) {}
    int width() const override { return target_.width(); }
    int height() const override { return target_.height(); }
    int line_height() const override { return target_.line_height(); }
    int char_width() const override { return target_.char_width(); }
    int number_char_width() const override { return target_.number_char_width(); }
    void fill_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour fill) override
    {
        target_.fill_rectangle(x1, y1, x2, y2, outline, fill);
    }
    void hatch_rectangle(int x1, int y1, int x2, int y2, Colour outline, Colour hatch,
                         Colour background) override
    {
        target_.hatch_rectangle(x1, y1, x2, y2, outline, hatch, background);
    }
    void pattern_rectangle(int x1, int y1, int x2, int y2, Colour outline, const Pattern8& pattern,
                           Colour zero_colour, Colour one_colour) override
    {
        target_.pattern_rectangle(x1, y1, x2, y2, outline, pattern, zero_colour, one_colour);
    }
    void draw_line(int x1, int y1, int x2, int y2, Colour colour, int width) override
    {
        target_.draw_line(x1, y1, x2, y2, colour, width);
    }
    void draw_polyline(const Point* points, std::size_t count, Colour colour, int width) override
    {
        target_.draw_polyline(points, count, colour, width);
    }
    void draw_text(int x, int y, std::string_view text, Colour colour, bool right_aligned) override
    {
        // The text is copied into a string because a string_view owns nothing: the characters it
        // points to may be gone once the chart has finished, and the test reads the records after
        // that.
        texts.push_back({x, y, std::string(text), right_aligned});
        target_.draw_text(x, y, text, colour, right_aligned);
    }
    // Pixels are read from the target itself, so drawing code that looks at what is already
    // painted sees the real image.
    Colour pixel(int x, int y) const override { return target_.pixel(x, y); }
    void set_pixel(int x, int y, Colour colour) override { target_.set_pixel(x, y, colour); }
    // In the order of drawing, the chart's header texts among the labels. Nothing empties the
    // list, so a second chart on the same surface would add to it.
    std::vector<Text> texts;

  private:
    QImageSurface& target_;
};

// Qt Test finds the private slots by name: a slot with the suffix _data fills a table, and the
// slot of the same name without it runs once for each row. Renaming one of a pair without the
// other breaks that link, and the test would then find no data to fetch.
class TestChartScales : public QObject {
    Q_OBJECT

  private slots:
    void round_tick_step_data();
    void round_tick_step();
    void axis_ticks_data();
    void axis_ticks();
    void tick_labels_in_c_locale();
    void pyramid_bounds_match_a_scan_data();
    void pyramid_bounds_match_a_scan();
    void pyramid_levels_hold_every_block();
    void plotted_bounds_match_one_pass_data();
    void plotted_bounds_match_one_pass();
    void column_spans_follow_the_chart_rule_data();
    void column_spans_follow_the_chart_rule();
    void zoom_arithmetic_data();
    void zoom_arithmetic();
    void index_at_is_the_nearest_drawn();
    void viewport_moves_the_plot_and_keeps_the_header();
    void range_chart_of_whole_series_paints_what_the_line_chart_paints_data();
    void range_chart_of_whole_series_paints_what_the_line_chart_paints();
    void series_chart_from_columns_paints_what_the_line_chart_paints_data();
    void series_chart_from_columns_paints_what_the_line_chart_paints();
    void value_ticks_lie_on_the_chart_rule();
    void log_ticks_lie_on_the_chart_rule_data();
    void log_ticks_lie_on_the_chart_rule();
    void class_bounds_at_bar_edges();
    void labels_are_whole_and_below_the_title_data();
    void labels_are_whole_and_below_the_title();
};

void TestChartScales::round_tick_step_data()
{
    // The expected step is the smallest of 1, 2 and 5 times a power of ten that is not below raw:
    // 0.013 goes up to 0.02, 4200 to 5000, and 7 passes 5 and reaches 10.
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("step");
    QTest::newRow("one") << 1.0 << 1.0;
    QTest::newRow("below one") << 0.7 << 1.0;
    QTest::newRow("just above one") << 1.01 << 2.0;
    QTest::newRow("three") << 3.0 << 5.0;
    QTest::newRow("seven") << 7.0 << 10.0;
    QTest::newRow("hundredths") << 0.013 << 0.02;
    QTest::newRow("thousands") << 4200.0 << 5000.0;
    QTest::newRow("tiny") << 3e-300 << 5e-300;
    QTest::newRow("huge") << 3e300 << 5e300;
    // The next round step up would be 2e308, above the largest double (about 1.8e308), so here the
    // result is the round step below.
    QTest::newRow("overflowing rounds down") << 1.5e308 << 1e308;
    // From here on raw is not a positive finite number and has no round step; 0 is the answer that
    // says so.
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative") << -1.0 << 0.0;
    QTest::newRow("infinite") << inf_value << 0.0;
    QTest::newRow("not a number") << nan_value << 0.0;
}

void TestChartScales::round_tick_step()
{
    QFETCH(double, raw);
    QFETCH(double, step);
    // The qualification is needed: inside this slot the plain name finds the slot itself, which
    // takes no argument and hides the function under test.
    const double got = quilmor::round_tick_step(raw);
    // Zero is a signal and is compared exactly. The other steps may differ by a rounding, and the
    // tolerance is relative so that it suits 5e-300 as well as 5e300.
    if (step == 0)
        QCOMPARE(got, 0.0);
    else
        QVERIFY2(std::fabs(got - step) <= step * 1e-12, qPrintable(QString::number(got)));
}

void TestChartScales::axis_ticks_data()
{
    // The ends may come in either order. max_ticks is an upper limit, not a target: -3 to 5 with
    // at most 5 ticks gets step 2 and four ticks, since step 1 would give nine.
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("max_ticks");
    QTest::addColumn<QString>("labels"); // empty: only the properties are checked
    QTest::newRow("0 to 10") << 0.0 << 10.0 << 6 << "0 2 4 6 8 10";
    QTest::newRow("reversed ends") << 10.0 << 0.0 << 6 << "0 2 4 6 8 10";
    QTest::newRow("negative to positive") << -3.0 << 5.0 << 5 << "-2 0 2 4";
    QTest::newRow("negative only") << -0.93 << -0.12 << 5 << "-0.8 -0.6 -0.4 -0.2";
    QTest::newRow("tenths") << 0.1 << 0.9 << 5 << "0.2 0.4 0.6 0.8";
    QTest::newRow("correlation") << -1.0 << 1.0 << 5 << "-1.0 -0.5 0 0.5 1.0";
    // With no span there is no step to choose, and the one tick is the value itself.
    QTest::newRow("equal ends") << 5.0 << 5.0 << 6 << "5";
    QTest::newRow("tiny") << 1e-300 << 2e-300 << 6
                          << "1.0e-300 1.2e-300 1.4e-300 1.6e-300 1.8e-300 2.0e-300";
    QTest::newRow("huge") << -1e300 << 1e300 << 5 << "-1.0e+300 -5e+299 0 5e+299 1.0e+300";
    // The difference of these ends overflows to infinity, so a step worked out from a plain hi -
    // lo would be of no use. The expected step is 1e308, which puts three ticks inside the range.
    QTest::newRow("whole double range") << -DBL_MAX << DBL_MAX << 5 << "-1e+308 0 1e+308";
    // In this row and the next the ends are so close for their size that few doubles lie between
    // them, or none. Multiples of a step then round onto each other or past an end, which is what
    // the order and range checks look for.
    QTest::newRow("narrow at a huge value") << 1e300 << 1e300 * (1 + 1e-14) << 6 << "";
    QTest::newRow("ends a rounding apart") << 1e300 << std::nextafter(1e300, DBL_MAX) << 6 << "";
    // 4.9e-324 is the smallest double above zero: dividing this span into parts rounds to zero or
    // back to the span itself.
    QTest::newRow("subnormal span") << 0.0 << 4.9e-324 << 6 << "";
    QTest::newRow("millions") << 0.0 << 1e7 << 6 << "";
    QTest::newRow("index range") << 1000.0 << 1999.0 << 6 << "1000 1200 1400 1600 1800";
}

void TestChartScales::axis_ticks()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, max_ticks);
    QFETCH(QString, labels);
    // Qualified because the slot of the same name hides the free function.
    const AxisTicks ticks = quilmor::axis_ticks(lo, hi, max_ticks);
    // The row with reversed ends needs these: the ticks have to lie between the smaller and the
    // larger end whichever was given first.
    const double a = std::min(lo, hi);
    const double b = std::max(lo, hi);
    QVERIFY(!ticks.values.empty());
    QVERIFY(static_cast<int>(ticks.values.size()) <= max_ticks);
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        QVERIFY(ticks.values[i] >= a && ticks.values[i] <= b);
        if (i > 0)
            QVERIFY(ticks.values[i] > ticks.values[i - 1]);
    }
    // A step of zero has no power of ten, so is_round_step cannot take it. With a real step, fewer
    // than two ticks are accepted only where the span is shorter than that step.
    if (ticks.step > 0) {
        QVERIFY(is_round_step(ticks.step));
        // As many as the limit allows: the next smaller round step would give too many.
        QVERIFY(ticks.values.size() >= 2 || b - a < ticks.step);
    }
    // The label format depends on the larger magnitude of the two ends, hence the absolute values:
    // for -3 to 5 it is 5, for -1e300 to 1e300 it is 1e300.
    if (!labels.isEmpty())
        QCOMPARE(joined_labels(ticks, std::max(std::fabs(lo), std::fabs(hi))), labels);
}

void TestChartScales::tick_labels_in_c_locale()
{
    // A non-finite end has no ticks.
    QVERIFY(quilmor::axis_ticks(0, inf_value, 5).values.empty());
    QVERIFY(quilmor::axis_ticks(nan_value, 1, 5).values.empty());
    QVERIFY(quilmor::axis_ticks(-inf_value, inf_value, 5).values.empty());

    // With a null locale setlocale only reports the current one. The text it returns may be
    // overwritten by the next call, so it is copied before the locale is changed.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    // On failure setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
        QSKIP("it_IT.UTF-8 locale not installed: the decimal comma cannot be tried");
    // The labels are made while the decimal sign is a comma, but compared only after the old
    // locale is back. A failing QCOMPARE returns from the slot at once, and a comparison made here
    // would leave the changed locale to the tests that follow.
    const std::string tenth = tick_label(0.4, 0.2, 1);
    const std::string tiny = tick_label(1.2e-300, 2e-301, 2e-300);
    const std::string bound = class_bound_label(2.5, 0.25, 3);
    std::setlocale(LC_ALL, saved.c_str());
    QCOMPARE(QString::fromStdString(tenth), QStringLiteral("0.4"));
    QCOMPARE(QString::fromStdString(tiny), QStringLiteral("1.2e-300"));
    QCOMPARE(QString::fromStdString(bound), QStringLiteral("2.5"));
}

void TestChartScales::pyramid_bounds_match_a_scan_data()
{
    // The short sizes stand on either side of 16 and 256 and just above 4096, the powers of 16,
    // where a last block is full, one value short or one value long. Size 0 checks that an empty
    // series is accepted.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("with_non_numbers");
    QTest::addColumn<bool>("last_only"); // the one non-number the last value
    // The longest are bounded in pieces on threads.
    for (int size : {0, 1, 15, 16, 17, 255, 256, 257, 4097, 100000, 3 * (1 << 20) + 5}) {
        QTest::addRow("%d values", size) << size << false << false;
        QTest::addRow("%d values with non-numbers", size) << size << true << false;
    }
    // Here one value out of 3145733 decides numbers_only, and it is the very last. A finding lost
    // from the last piece, or a tail left unread, would show in this row.
    QTest::addRow("one non-number at the end of the last piece")
        << 3 * (1 << 20) + 5 << true << true;
}

void TestChartScales::pyramid_bounds_match_a_scan()
{
    QFETCH(int, size);
    QFETCH(bool, with_non_numbers);
    QFETCH(bool, last_only);
    // The seed depends only on the row, so a failure comes back on the next run with the same
    // standard library. Size 16 uses 112 without non-numbers and 113 with them.
    std::mt19937 random(static_cast<unsigned>(size) * 7 + with_non_numbers);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    std::vector<double> v(static_cast<std::size_t>(size));
    for (double& x : v)
        x = value(random);
    if (last_only) {
        v.back() = nan_value;
    } else if (with_non_numbers) {
        // The walk starts at index 0, so a series that is not empty has at least one non-number,
        // whatever the random gaps of 1 to 40 do; the check of numbers_only relies on this.
        for (std::size_t i = 0; i < v.size(); i += 1 + random() % 40)
            v[i] = nan_value;
        // Whole blocks of non-numbers, and infinities now and then.
        for (std::size_t i = 32; i < std::min<std::size_t>(v.size(), 64); ++i)
            v[i] = nan_value;
        // Placed after the non-numbers so that these stay: index 5 gets plus infinity, index 1002
        // minus infinity, index 1999 plus infinity again. Index 0 is not touched and remains a
        // non-number.
        for (std::size_t i = 5; i < v.size(); i += 997)
            v[i] = (i / 997) % 2 == 0 ? inf_value : -inf_value;
    }
    const MinMaxPyramid pyramid(v);
    QCOMPARE(pyramid.size(), v.size());
    // An empty series has no value that is not a number, so it counts as numbers only even in the
    // row that asks for non-numbers.
    QCOMPARE(pyramid.numbers_only(), !with_non_numbers || size == 0);
    // Each trial also scans its range value by value for comparison, up to three million values in
    // the longest series, so those get fewer trials.
    const int trials = size > 1000000 ? 40 : 2000;
    for (int trial = 0; trial < trials; ++trial) {
        // The start may equal the size and the end may be one past it. The trials thus meet ranges
        // that are empty, that have their ends reversed or that run over the end of the series;
        // the scan stops at the size, and the pyramid has to do the same.
        const std::size_t a = size == 0 ? 0 : random() % (v.size() + 1);
        const std::size_t b = size == 0 ? 0 : random() % (v.size() + 2);
        ValueBounds expected;
        for (std::size_t i = a; i < std::min(b, v.size()); ++i)
            expected.take(v[i]);
        const ValueBounds got = pyramid.bounds(v, a, b);
        // Minimum and maximum are compared only where the range gave a value, since an empty
        // result has no bounds to speak of.
        QCOMPARE(got.empty, expected.empty);
        if (!expected.empty) {
            QCOMPARE(got.minimum, expected.minimum);
            QCOMPARE(got.maximum, expected.maximum);
        }
    }
}

// On a long rising series, whose levels are built in pieces on threads, every block of every
// level is read: a range from a block's first value over 33 blocks of its size starts on that
// block's entry (or on one above it that holds it), so its least value is the block's first.
void TestChartScales::pyramid_levels_hold_every_block()
{
    const std::size_t n = 3 * (std::size_t{1} << 20) + 5;
    // Each value is its own index, which a double holds exactly at this size. The values differ
    // from each other, so an entry that is missing or stored in the wrong place changes a bound.
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>(i);
    const MinMaxPyramid pyramid(v);
    for (std::size_t block = pyramid_fan_out; 33 * block <= n; block *= pyramid_fan_out)
        for (std::size_t first = 0; first + 33 * block <= n; first += block) {
            // The range is half open, so its last value is at first + 33 * block - 1. As the
            // series rises, the two bounds are simply its first and last values and no scan is
            // needed for comparison.
            const ValueBounds got = pyramid.bounds(v, first, first + 33 * block);
            if (got.empty || got.minimum != v[first] || got.maximum != v[first + 33 * block - 1])
                QFAIL(qPrintable(QStringLiteral("block of %1 at %2: %3 .. %4")
                                     .arg(block)
                                     .arg(first)
                                     .arg(got.minimum)
                                     .arg(got.maximum)));
        }
}

// Series long enough to be bounded in pieces on threads: the bounds are those of one pass over
// the values, zeros of either sign as bounds, in equal runs across the pieces, included.
void TestChartScales::plotted_bounds_match_one_pass_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");    // how many of them are bounded; -1: all
    QTest::addColumn<QString>("kind"); // "mixed", "zeros", "first non-numbers", "non-numbers"
    const int pieces = 3 * (1 << 20) + 5;
    QTest::newRow("short") << 1000 << -1 << "mixed";
    QTest::newRow("pieces") << pieces << -1 << "mixed";
    // The seven values beyond count must not affect the bounds: count sets the limit, not the
    // length of the vector.
    QTest::newRow("pieces, fewer bounded") << pieces << pieces - 7 << "mixed";
    // The two zeros compare equal, so only the sign bit tells which one was kept. A join of the
    // pieces that takes a later equal value over an earlier one would return the wrong zero.
    QTest::newRow("zeros of both signs") << pieces << -1 << "zeros";
    // Somewhat more than 2^20 values at the start are non-numbers, so the bounds have to begin
    // with a value found later, without an invented zero from the stretch that had none.
    QTest::newRow("a first piece of non-numbers") << pieces << -1 << "first non-numbers";
    QTest::newRow("non-numbers only") << pieces << -1 << "non-numbers";
}

void TestChartScales::plotted_bounds_match_one_pass()
{
    QFETCH(int, size);
    QFETCH(int, count);
    QFETCH(QString, kind);
    std::mt19937 random(static_cast<unsigned>(size));
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    std::vector<double> v(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (kind == "zeros")
            // Negative zeros in the first piece, positive ones after it: the bounds are the first.
            v[i] = i < (1u << 20) ? -0.0 : 0.0;
        else if (kind == "non-numbers" || (kind == "first non-numbers" && i < (1u << 20) + 9))
            v[i] = nan_value;
        else
            v[i] = i % 13 == 0 ? nan_value : value(random);
    }
    const int m = count < 0 ? size : count;
    // Start values that plotted_bounds has to overwrite: with non-numbers only, the expected
    // bounds are 0 and 0, so a call that left lo and hi alone would fail.
    double lo = 1, hi = -1;
    bool any = false;
    double expected_lo = 0, expected_hi = 0;
    for (int i = 0; i < m; ++i) {
        const double x = v[static_cast<std::size_t>(i)];
        // True only for a NaN.
        if (x != x)
            continue;
        // The comparison is strict, so of equal values the first stays. After -0.0 a 0.0 is not
        // smaller, and the sign of the first zero is kept, which the sign checks at the end depend
        // on.
        if (!any || x < expected_lo)
            expected_lo = x;
        if (!any || x > expected_hi)
            expected_hi = x;
        any = true;
    }
    plotted_bounds(v, m, lo, hi);
    QCOMPARE(lo, expected_lo);
    QCOMPARE(hi, expected_hi);
    // 0.0 and -0.0 are equal to QCOMPARE, so the sign is compared on its own.
    QCOMPARE(std::signbit(lo), std::signbit(expected_lo));
    QCOMPARE(std::signbit(hi), std::signbit(expected_hi));
}

void TestChartScales::column_spans_follow_the_chart_rule_data()
{
    // The rows go from 100 values on 390 columns, where many columns hold no value, to about 513
    // values in each column. "range at the end" reaches the last element of the series: 4990 + 10
    // = 5000.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("plot_width");
    QTest::newRow("fewer values than columns") << 100 << 0 << 100 << 390;
    QTest::newRow("one value a column") << 390 << 0 << 390 << 390;
    QTest::newRow("many values a column") << 200000 << 0 << 200000 << 390;
    QTest::newRow("range inside") << 200000 << 12345 << 54321 << 1910;
    QTest::newRow("range at the end") << 5000 << 4990 << 10 << 390;
    QTest::newRow("odd count") << 100003 << 7 << 99991 << 387;
}

void TestChartScales::column_spans_follow_the_chart_rule()
{
    QFETCH(int, size);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, plot_width);
    std::vector<double> v(static_cast<std::size_t>(size));
    // The saw tooth of 13 steps on top of the sine often puts a column's extremes inside it, so
    // taking only its first and last value would not give its bounds.
    for (int i = 0; i < size; ++i)
        v[static_cast<std::size_t>(i)] = std::sin(i * 0.01) * 100 + (i % 13);
    const MinMaxPyramid pyramid(v);
    const std::vector<ColumnSpan> columns =
        column_spans(v, pyramid, static_cast<std::size_t>(first), static_cast<std::size_t>(count),
                     5, plot_width);
    // The column of the i-th value of the range, where 5 is the left edge passed to column_spans.
    // With 100 values on 390 pixels, value 1 is at 3.9 + 5, column 8, and value 2 at 7.8 + 5,
    // column 12. The division comes first on purpose of comparison: another order of the
    // operations can round differently and move a value across a column edge.
    const auto x_of = [&](int i) {
        return static_cast<int>(std::trunc((static_cast<double>(i) / count) * plot_width + 5));
    };
    // Where the next span has to start. Each span is held to this, so between them they cover the
    // range without a gap or an overlap.
    std::size_t expected_next = static_cast<std::size_t>(first);
    int previous_x = -1;
    for (const ColumnSpan& c : columns) {
        QCOMPARE(c.first_index, expected_next);
        QVERIFY(c.last_index >= c.first_index);
        // Strictly rising, so no column comes twice. Columns without a value have no span, which
        // is why x may jump by more than one.
        QVERIFY(c.x > previous_x);
        ValueBounds expected;
        for (std::size_t i = c.first_index; i <= c.last_index; ++i) {
            QCOMPARE(x_of(static_cast<int>(i) - first), c.x);
            expected.take(v[i]);
        }
        QCOMPARE(c.bounds.minimum, expected.minimum);
        QCOMPARE(c.bounds.maximum, expected.maximum);
        expected_next = c.last_index + 1;
        previous_x = c.x;
    }
    // Catches values left out at the end of the range, and also an empty result, for which the
    // loop above checks nothing.
    QCOMPARE(expected_next, static_cast<std::size_t>(first + count));
}

void TestChartScales::zoom_arithmetic_data()
{
    // What a and b mean depends on the action: for "zoom" the mouse position as a fraction of the
    // plot and the factor on the count, for "pan" the pixels dragged and the plot width, for
    // "band" the two edges as fractions. "clamp" uses neither. A range is written as its first
    // index and its count.
    QTest::addColumn<IndexRange>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<IndexRange>("expected");
    const IndexRange whole{0, 1000};
    QTest::newRow("wheel in at the middle")
        << whole << "zoom" << 0.5 << 0.5 << IndexRange{250, 500};
    QTest::newRow("wheel in at the left end")
        << whole << "zoom" << 0.0 << 0.5 << IndexRange{0, 500};
    QTest::newRow("wheel in at the right end")
        << whole << "zoom" << 1.0 << 0.5 << IndexRange{500, 500};
    // The mouse is over index 100 + 0.25 * 400 = 200. The new count is 200, and the range starts
    // at 200 - 0.25 * 200 = 150, which leaves index 200 at the same fraction of the plot.
    QTest::newRow("wheel in keeps the index under the mouse")
        << IndexRange{100, 400} << "zoom" << 0.25 << 0.5 << IndexRange{150, 200};
    QTest::newRow("wheel out past the whole")
        << IndexRange{250, 500} << "zoom" << 0.5 << 4.0 << whole;
    // Index 60 is under the mouse and the doubled range would start at 60 - 100 = -40. It is moved
    // to 0 and keeps its count of 200 instead of being cut.
    QTest::newRow("wheel out held at the start")
        << IndexRange{10, 100} << "zoom" << 0.5 << 2.0 << IndexRange{0, 200};
    // 4 * 0.01 is less than one value, so the count is raised to 2. Index 502 is under the mouse,
    // hence the start at 501.
    QTest::newRow("wheel in to two values")
        << IndexRange{500, 4} << "zoom" << 0.5 << 0.01 << IndexRange{501, 2};
    QTest::newRow("factor not a number")
        << IndexRange{250, 500} << "zoom" << 0.5 << nan_value << IndexRange{250, 500};
    // 100 of 400 pixels are a quarter of the plot, or 125 of the 500 values shown, and the start
    // goes back from 250 to 125.
    QTest::newRow("drag right shows earlier values")
        << IndexRange{250, 500} << "pan" << 100.0 << 400.0 << IndexRange{125, 500};
    QTest::newRow("drag left shows later values")
        << IndexRange{250, 500} << "pan" << -100.0 << 400.0 << IndexRange{375, 500};
    // The drag asks for a start of 5250; the last start that leaves room for 500 values is 500.
    QTest::newRow("drag held at the end")
        << IndexRange{250, 500} << "pan" << -4000.0 << 400.0 << IndexRange{500, 500};
    QTest::newRow("drag of the whole series") << whole << "pan" << 50.0 << 400.0 << whole;
    // Both edge values belong to the band: from 250 to 500 there are 251 values.
    QTest::newRow("rubber band") << whole << "band" << 0.25 << 0.5 << IndexRange{250, 251};
    QTest::newRow("rubber band drawn leftwards")
        << whole << "band" << 0.5 << 0.25 << IndexRange{250, 251};
    // The band runs from index 300 to 500, but the range shown ends at 499, which leaves 200
    // values.
    QTest::newRow("rubber band in a zoomed range")
        << IndexRange{100, 400} << "band" << 0.5 << 1.0 << IndexRange{300, 200};
    QTest::newRow("rubber band of no width") << whole << "band" << 0.3 << 0.3 << IndexRange{300, 2};
    QTest::newRow("rubber band beyond the plot") << whole << "band" << -0.5 << 1.5 << whole;
    // The count is kept and the start moved back, so the range still shows 500 values.
    QTest::newRow("range beyond a shortened series")
        << IndexRange{900, 500} << "clamp" << 0.0 << 0.0 << IndexRange{500, 500};
}

void TestChartScales::zoom_arithmetic()
{
    QFETCH(IndexRange, start);
    QFETCH(QString, action);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(IndexRange, expected);
    // Has to agree with the whole range in the data table, whose expected results are worked out
    // for 1000 values.
    const std::int64_t total = 1000;
    IndexRange got;
    if (action == "zoom")
        got = zoom_range(start, total, a, b);
    else if (action == "pan")
        got = pan_range(start, total, a, b);
    else if (action == "band")
        got = rubber_band_range(start, total, a, b);
    else
        got = clamp_range(start, total);
    QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 %2").arg(got.first).arg(got.count)));
    // Holds after every action, whatever the input: the range has at least the smallest count and
    // lies inside the series.
    QVERIFY(got.count >= min_zoom_count && got.first >= 0 && got.first + got.count <= total);
}

void TestChartScales::index_at_is_the_nearest_drawn()
{
    // Ten values from index 100, the k-th drawn at k / 10 of the width. Fraction 0.04 is nearer to
    // 0 than to 0.1 and gives 100; 0.06 gives 101. Fractions outside the plot are held to the
    // first or last value.
    const IndexRange range{100, 10};
    QCOMPARE(index_at(range, 0.0), 100);
    QCOMPARE(index_at(range, 0.04), 100);
    QCOMPARE(index_at(range, 0.06), 101);
    QCOMPARE(index_at(range, 0.99), 109); // the last value is at 9 / 10, nothing lies beyond
    QCOMPARE(index_at(range, -3), 100);
    QCOMPARE(index_at(range, 7), 109);
    // The parentheses around the range are needed: the preprocessor does not see braces as
    // grouping and would split the macro's arguments at the comma.
    QCOMPARE(whole_range(5), (IndexRange{0, 5}));
    QVERIFY(is_whole(whole_range(5), 5));
    QVERIFY(!is_whole(IndexRange{1, 4}, 5));
    // A series shorter than the smallest zoom count is shown whole: the length of the series goes
    // before the minimum.
    QCOMPARE(clamp_range(IndexRange{3, 7}, 1), (IndexRange{0, 1}));
    // The two factors are reciprocal, 0.8 * 1.25 = 1, so a notch in and a notch out bring back the
    // same count, apart from rounding and the limits.
    QCOMPARE(wheel_zoom_factor(1), 0.8);
    QCOMPARE(wheel_zoom_factor(-1), 1.25);
}

void TestChartScales::viewport_moves_the_plot_and_keeps_the_header()
{
    // The chart drawn on a viewport is the chart of the smaller area, moved right, below the
    // header band; the header line stays at the left.
    std::vector<double> v;
    for (int i = 0; i < 300; ++i)
        v.push_back(std::sin(i * 0.05) * 3 + (i % 7) * 0.2 - 1);
    const SeriesStatistics stats = compute_statistics(v.data(), static_cast<int>(v.size()));
    // Two different insets, so that mixing up the left and the bottom one shows. The small image
    // is 363 by 239 pixels, the area that remains for the plot.
    const PlotInsets insets{37, 19};
    QImage big(400, 258, QImage::Format_RGB32);
    QImageSurface big_surface(big);
    QImage small(400 - insets.left, 258 - insets.bottom, QImage::Format_RGB32);
    QImageSurface small_surface(small);
    const ChartSettings settings = settings_for(big_surface);
    big.fill(Qt::white);
    small.fill(Qt::white);
    ClassCounts counts{};
    int rotation = 0;
    // The last argument is the height of the header band, where drawing is not moved to the right.
    // The comparison of pixels below starts at the same row and has to change with it.
    PlotViewport plot(big_surface, insets, settings.line_height + 5);
    QCOMPARE(plot.width(), small.width());
    QCOMPARE(plot.height(), small.height());
    // Both surfaces get the same two charts in the same order, so whatever the second leaves of
    // the first is alike on both and the images can be compared once at the end.
    for (bool two_pass : {false, true}) {
        const std::string_view title = two_pass ? autocorrelation_title : statistics_title;
        draw_chart(plot, settings, rotation, v, two_pass ? 40 : 300, two_pass, title, stats, 300,
                   counts);
        draw_chart(small_surface, settings, rotation, v, two_pass ? 40 : 300, two_pass, title,
                   stats, 300, counts);
    }
    // Only x is shifted: the left inset moves the plot, while the bottom inset merely takes rows
    // away beneath it.
    for (int y = settings.line_height + 5; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            QCOMPARE(big.pixel(x + insets.left, y), small.pixel(x, y));
    // The header band holds the header text from x = 1, as on the whole area.
    bool header_at_left = false;
    // Ten columns are well within the left inset of 37, so text colour found here cannot come from
    // a header that was moved along with the plot.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 10; ++x)
            header_at_left |= from_qrgb(big.pixel(x, y)) == settings.text_colour;
    QVERIFY(header_at_left);
    // The header strip's clear spans the whole width.
    QCOMPARE(from_qrgb(big.pixel(399, 0)), settings.background_colour);
}

void TestChartScales::range_chart_of_whole_series_paints_what_the_line_chart_paints_data()
{
    // On an image 400 pixels wide the sizes give fewer values than columns, a few values in a
    // column and hundreds in a column.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("rising");
    for (int size : {120, 1500, 100000}) {
        QTest::addRow("%d rising values", size) << size << true;
        QTest::addRow("%d values of a random walk", size) << size << false;
    }
}

void TestChartScales::range_chart_of_whole_series_paints_what_the_line_chart_paints()
{
    QFETCH(int, size);
    QFETCH(bool, rising);
    std::mt19937 random(static_cast<unsigned>(size));
    std::normal_distribution<double> step(0, 1);
    std::vector<double> v(static_cast<std::size_t>(size));
    double x = 0;
    // Each value is the running sum so far. With absolute steps the series cannot fall; with
    // signed ones it turns back, also within a column.
    for (double& value : v)
        value = x += rising ? std::fabs(step(random)) : step(random);
    const SeriesStatistics stats = compute_statistics(v.data(), size);
    QImage line(400, 258, QImage::Format_RGB32);
    QImage range(400, 258, QImage::Format_RGB32);
    QImageSurface line_surface(line);
    QImageSurface range_surface(range);
    // Both charts use the settings of one surface, so a difference between the images comes from
    // the drawing alone.
    const ChartSettings settings = settings_for(line_surface);
    line.fill(Qt::white);
    range.fill(Qt::white);
    ClassCounts counts{};
    int rotation = 0;
    draw_chart(line_surface, settings, rotation, v, size, false, statistics_title, stats, size,
               counts);
    const MinMaxPyramid pyramid(v);
    draw_range_chart(range_surface, settings, rotation, v, pyramid, whole_range(size));
    // Below the header line the same pixels: the columns' bounds paint what the whole polyline
    // does, whether the series rises or turns back within a column.
    for (int y = settings.line_height + 2; y < 258; ++y)
        for (int x = 0; x < 400; ++x)
            QVERIFY2(line.pixel(x, y) == range.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2) line %3 range %4 above %5 %6 below %7 %8")
                                    .arg(x)
                                    .arg(y)
                                    .arg(line.pixel(x, y), 0, 16)
                                    .arg(range.pixel(x, y), 0, 16)
                                    .arg(line.pixel(x, y - 1), 0, 16)
                                    .arg(range.pixel(x, y - 1), 0, 16)
                                    .arg(line.pixel(x, y + 1), 0, 16)
                                    .arg(range.pixel(x, y + 1), 0, 16)));
}

// The whole series' chart drawn from its pyramid where it may be (long, finite values, no
// scales) and by draw_chart elsewhere: the same image as draw_chart's, header included, pixel
// for pixel, also with the palette rotating (the rotation left at the same step).
void TestChartScales::series_chart_from_columns_paints_what_the_line_chart_paints_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<bool>("scales");
    QTest::addColumn<bool>("columns"); // whether the pyramid's columns draw it
    // The shortest length that is drawn from the columns; the row after it, one value shorter, has
    // to go through draw_chart.
    const int first = static_cast<int>(series_columns_from);
    QTest::newRow("shortest long series, rising") << first << "rising" << false << false << true;
    QTest::newRow("one short of long, walk") << first - 1 << "walk" << false << false << false;
    QTest::newRow("10^5, walk across zero") << 100000 << "walk" << false << false << true;
    QTest::newRow("10^6, walk across zero") << 1000000 << "walk" << false << false << true;
    QTest::newRow("10^5, alternating") << 100000 << "alternating" << false << false << true;
    // Long enough for the line chart's passes to run in pieces on threads.
    const int pieces = 3 * (1 << 20) + 5;
    QTest::newRow("pieces, walk across zero") << pieces << "walk" << false << false << true;
    QTest::newRow("pieces, alternating") << pieces << "alternating" << false << false << true;
    // Least and greatest value are equal here, so the value range has no height to scale by.
    QTest::newRow("10^5, constant") << 100000 << "constant" << false << false << true;
    QTest::newRow("10^5, walk, palette rotating") << 100000 << "walk" << true << false << true;
    // From here on the series is long enough, but the scales, a NaN or an infinity rule out the
    // columns, and the chart still has to match.
    QTest::newRow("10^5, walk, scales") << 100000 << "walk" << false << true << false;
    QTest::newRow("10^5, a non-number") << 100000 << "nan" << false << false << false;
    QTest::newRow("10^5, an infinity") << 100000 << "inf" << false << false << false;
}

void TestChartScales::series_chart_from_columns_paints_what_the_line_chart_paints()
{
    QFETCH(int, size);
    QFETCH(QString, kind);
    QFETCH(bool, rotate);
    QFETCH(bool, scales);
    QFETCH(bool, columns);
    std::mt19937 random(static_cast<unsigned>(size));
    std::normal_distribution<double> step(0, 1);
    std::vector<double> v(static_cast<std::size_t>(size));
    double x = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (kind == "rising")
            v[i] = x += std::fabs(step(random));
        else if (kind == "alternating")
            v[i] = i % 2 == 0 ? step(random) : -1 - std::fabs(step(random));
        else if (kind == "constant")
            v[i] = 2.5;
        else
            v[i] = x += step(random);
    }
    // Put in after the walk is complete: added to the running sum, a NaN or an infinity would
    // spread to the values after it.
    if (kind == "nan")
        v[v.size() / 3] = std::numeric_limits<double>::quiet_NaN();
    if (kind == "inf")
        v[v.size() / 3] = std::numeric_limits<double>::infinity();
    const SeriesStatistics stats = compute_statistics(v.data(), size);
    QImage line(400, 258, QImage::Format_RGB32);
    QImage from_columns(400, 258, QImage::Format_RGB32);
    QImageSurface line_surface(line);
    QImageSurface columns_surface(from_columns);
    ChartSettings settings = settings_for(line_surface);
    settings.rotate_colours = rotate;
    settings.scales = scales;
    line.fill(Qt::white);
    from_columns.fill(Qt::white);
    ClassCounts counts{};
    // Both start from the same step, and not from 0, so that a chart which ignored or reset the
    // rotation would differ in a rotating palette.
    int line_rotation = 3;
    int columns_rotation = 3;
    const MinMaxPyramid pyramid(v);
    // Checks which way the chart will be drawn before the images are compared. Without this,
    // falling back to draw_chart for a long series would still give equal images and the columns
    // would go untested.
    QCOMPARE(draws_series_from_columns(settings, v, pyramid), columns);
    draw_chart(line_surface, settings, line_rotation, v, size, false, statistics_title, stats, size,
               counts);
    draw_series_chart(columns_surface, settings, columns_rotation, v, pyramid, stats, counts);
    // The rotation carries over to the next chart, so both ways have to leave it at the same step,
    // not only paint the same pixels.
    QCOMPARE(columns_rotation, line_rotation);
    // Starts at row 0, unlike the test of the range chart, because here the header has to match as
    // well.
    for (int y = 0; y < 258; ++y)
        for (int x = 0; x < 400; ++x)
            QVERIFY2(line.pixel(x, y) == from_columns.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2) line %3 columns %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(line.pixel(x, y), 0, 16)
                                    .arg(from_columns.pixel(x, y), 0, 16)));
}

void TestChartScales::value_ticks_lie_on_the_chart_rule()
{
    // The text sizes are set by hand instead of taken from a surface, so the expected ticks do not
    // depend on the fonts installed.
    ChartSettings settings;
    settings.line_height = 16;
    settings.char_width = 6;
    const int y0 = 253, h = 232;
    const std::vector<TickMark> marks = value_scale_ticks(settings, -3, 5, y0, h);
    QStringList labels;
    for (const TickMark& t : marks) {
        labels << QString::fromStdString(t.label);
        // The value's share of the range 8, times the height, taken up from y0. Value 0 is at 253
        // - 3 * 232 / 8 = 166 and value -2 at 253 - 29 = 224.
        QCOMPARE(t.position, static_cast<int>(std::trunc(y0 - ((t.value + 3) * h) / 8)));
    }
    QCOMPARE(labels.join(' '), QStringLiteral("-2 0 2 4"));
    // Equal ends: one tick on the middle line, where the chart draws equal values.
    const std::vector<TickMark> flat = value_scale_ticks(settings, 2.5, 2.5, y0, h);
    // The formula above would divide by zero here; the tick goes to 253 - 116 = 137 instead.
    QCOMPARE(flat.size(), std::size_t{1});
    QCOMPARE(flat[0].position, static_cast<int>(std::trunc(y0 - h * 0.5)));
    QCOMPARE(QString::fromStdString(flat[0].label), QStringLiteral("2.5"));
    // The insets leave room for the widest label.
    const PlotInsets insets = scale_insets(settings, marks);
    QVERIFY(insets.left >= 2 * settings.char_width);
    QVERIFY(insets.bottom >= settings.line_height);
}

// The logarithmic axis of the smoothed spectrum: each tick at trunc(y0 - (log10 v - lo) h /
// (hi - lo)), ascending within the ends, at most one per two text lines; decades where two fit,
// else 1, 2 and 5 times them, else round values.
void TestChartScales::log_ticks_lie_on_the_chart_rule_data()
{
    // The ends are base-10 logarithms, the labels plain values: -1.3 to 3.2 stands for about 0.05
    // to 1585, which holds the decades from 0.1 to 1000.
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QString>("labels"); // empty: only the rule is checked
    QTest::newRow("five decades") << -1.3 << 3.2 << "0.1 1 10 100 1000";
    // About 1.26 to 7.9: no power of ten lies inside, so the ticks are at 2 and 5.
    QTest::newRow("within a decade") << 0.1 << 0.9 << "2 5";
    // The height has room for at most 8 ticks. Every fifth decade from -30 to 10 would make nine,
    // every sixth makes seven.
    QTest::newRow("every sixth decade") << -30.0 << 10.0 << "1e-30 1e-24 1e-18 1e-12 1e-6 1 1e6";
    // About 2.09 to 2.82, between 2 and 5, so only round values in between can serve as ticks.
    QTest::newRow("narrower than 2 to 5") << 0.32 << 0.45 << "";
    QTest::newRow("large values") << 4.0 << 7.5 << "1e4 1e5 1e6 1e7";
}

void TestChartScales::log_ticks_lie_on_the_chart_rule()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QString, labels);
    ChartSettings settings;
    settings.line_height = 16;
    settings.char_width = 6;
    const int y0 = 253, h = 232;
    const std::vector<TickMark> marks = log_value_ticks(settings, lo, hi, y0, h);
    QVERIFY(marks.size() >= 2);
    // Two text lines are 32 pixels, and 232 / 32 + 1 = 8 ticks fit at that distance, counting both
    // ends.
    QVERIFY(static_cast<int>(marks.size()) <= h / 32 + 1);
    QStringList shown;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const TickMark& t = marks[k];
        shown << QString::fromStdString(t.label);
        // The small margin is for the rounding of log10: a tick right on an end, such as 1e4 for a
        // lower end of 4, must not fail by the last digit.
        QVERIFY(std::log10(t.value) >= lo - 1e-12 && std::log10(t.value) <= hi + 1e-12);
        if (k > 0)
            QVERIFY(t.value > marks[k - 1].value);
        QCOMPARE(t.position,
                 static_cast<int>(std::trunc(y0 - ((std::log10(t.value) - lo) * h) / (hi - lo))));
    }
    if (!labels.isEmpty())
        QCOMPARE(shown.join(' '), labels);
    const std::vector<TickMark> flat = log_value_ticks(settings, 2, 2, y0, h);
    QCOMPARE(flat.size(), std::size_t{1});
    QCOMPARE(flat[0].position, static_cast<int>(std::trunc(y0 - h * 0.5)));
}

void TestChartScales::class_bounds_at_bar_edges()
{
    ChartSettings settings;
    settings.line_height = 16;
    settings.char_width = 6;
    // The plot is taller than y0, so the upper positions are negative. That does no harm, as the
    // positions are only calculated and nothing is drawn.
    const int y0 = 253, h = 13 * 40; // bars 40 pixels high: every bound labelled
    const std::vector<TickMark> marks = class_bound_ticks(settings, 0, 13, y0, h);
    // Thirteen bars have fourteen bounds, the outer ends included.
    QCOMPARE(marks.size(), std::size_t{14});
    for (int k = 0; k <= 13; ++k) {
        QCOMPARE(marks[static_cast<std::size_t>(k)].position, y0 - (k * 40 + 5));
        QCOMPARE(QString::fromStdString(marks[static_cast<std::size_t>(k)].label),
                 QString::number(k));
    }
    // Low bars: every second bound.
    QCOMPARE(class_bound_ticks(settings, 0, 13, y0, 13 * 10).size(), std::size_t{7});
    // Bounds a tiny class width apart stay apart.
    const std::vector<TickMark> tiny = class_bound_ticks(settings, 1, 1 + 13e-9, y0, h);
    QCOMPARE(QString::fromStdString(tiny[1].label), QStringLiteral("1.000000001"));
}

void TestChartScales::labels_are_whole_and_below_the_title_data()
{
    // The title also selects the kind of chart: "stat" is drawn in one pass, the other titles as
    // two-pass charts. A spread of 0 selects a slow wave between offset and 0 instead of a wave
    // around offset.
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("spread");
    QTest::newRow("histogram of values about 1190") << "Istogramma" << 1190.0 << 300.0;
    QTest::newRow("negative values up to 0: the label 0 at the top") << "stat" << -1000.0 << 0.0;
    QTest::newRow("line chart of large values") << "stat" << 1.234e6 << 9e5;
    QTest::newRow("spectrum") << "Spettrogramma [0->Pigreco]" << 0.0 << 1.0;
}

// Every label of the scales, measured in the surface's own font, lies whole inside the graph
// area and below the rows of the header, where the title is.
void TestChartScales::labels_are_whole_and_below_the_title()
{
    QFETCH(QString, title);
    QFETCH(double, offset);
    QFETCH(double, spread);
    QImage image(400, 258, QImage::Format_RGB32);
    QImageSurface target(image);
    TextRecordingSurface area(target);
    ChartSettings settings = settings_for(target);
    settings.number_char_width = target.number_char_width();
    settings.scales = true;
    std::vector<double> values(500);
    for (std::size_t t = 0; t < values.size(); ++t)
        values[t] = spread == 0 ? offset * (1 + std::sin(0.05 * static_cast<double>(t))) / 2
                                : offset + spread * std::sin(1.7 * static_cast<double>(t));
    // Makes the maximum exactly 0. The wave only comes close to it, and the row is about the label
    // 0 at the very top of the scale.
    if (spread == 0)
        values[0] = 0;
    const SeriesStatistics stats = compute_statistics(values.data(), int(values.size()));
    int rotation = 0;
    ClassCounts counts{};
    const std::string t = title.toStdString();
    draw_chart_with_scales(area, settings, rotation, values, int(values.size()), t != "stat", t,
                           stats, int(values.size()), counts, {});
    const QFontMetrics metrics(QGuiApplication::font());
    int labels = 0;
    for (const TextRecordingSurface::Text& text : area.texts) {
        // The header's own texts are told apart by their row alone, as the record does not say
        // what a text is for.
        if (text.y < settings.line_height)
            continue; // the header itself
        ++labels;
        const int w = metrics.horizontalAdvance(QString::fromStdString(text.text));
        const int left = text.right_aligned ? text.x - w : text.x;
        QVERIFY2(left >= 0 && left + w <= image.width(), text.text.c_str());
        QVERIFY2(text.y >= settings.line_height + 2, text.text.c_str());
        // The last label may reach two rows past the image: the line height includes some space
        // below the digits.
        QVERIFY2(text.y + settings.line_height <= image.height() + 2, text.text.c_str());
    }
    // Without a least number of labels the test would pass on a chart that drew none.
    QVERIFY(labels >= 4);
}

// Supplies main and creates the application object, which the fonts and text measures used above
// need. The included moc file goes with it because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestChartScales)
#include "test_chart_scales.moc"
