// Tests of the transformations: generators, element-wise functions, operators with a constant,
// operations between series, differences, cumulation and the sort.
#include "files/series_file.h"
#include "transform/answers.h"
#include "transform/constant_operators.h"
#include "transform/differences.h"
#include "transform/element_functions.h"
#include "transform/generators.h"
#include "transform/series_operations.h"
#include "transform/series_sort.h"

#include "support/file_checks.h"
#include "support/recorded_warnings.h"

#include <QtTest>

#include <bit>
#include <clocale>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

using namespace quilmor;

namespace {

using Values = std::vector<double>;

// A comparison with this value is false, even with itself, so checks that may meet it go through
// same_value or compare bits instead of using ==.
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
constexpr double pi = std::numbers::pi;

// What a test expects of a command: nothing, a refusal, or these values.
enum class Expect { unchanged, refused, changed };

// Equal as the program's values: same number, both not a number, or the same infinity; 0 and -0
// are told apart, since the sort must keep their order.
bool same_value(double a, double b, double relative_tolerance = 0)
{
    // This must come before the comparisons below, which are false for not-a-number operands. One
    // such value against an ordinary number is a mismatch; two of them match whatever their sign
    // or payload.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // Equal infinities pass here, and so do 0 and -0, which compare equal; only the sign bit tells
    // those two apart.
    if (a == b)
        return std::signbit(a) == std::signbit(b);
    // The tolerance scales with the expected value b: 1e-15 leaves about 2.3e-15 around 2.302585
    // but nothing around 0, so an expected 0 must be met exactly, sign included.
    return std::isfinite(a) && std::fabs(a - b) <= relative_tolerance * std::fabs(b);
}

// Seventeen significant digits are enough to tell any two different doubles apart, so a mismatch
// in the last bit still shows in a failure message.
QByteArray describe(const Values& values)
{
    QByteArray text;
    for (double v : values)
        text += QByteArray::number(v, 'g', 17) + ' ';
    return text;
}

// A failed check leaves this helper only: the test that called it is marked as failed but goes on
// with its next statement. The same holds for verify_result.
void verify_values(const Values& actual, const Values& expected, double tolerance = 0)
{
    // Kept in a variable because QVERIFY2 takes a plain character pointer, which must stay valid
    // while the macro runs. It is built on passing calls too, so its cost grows with the series.
    const QByteArray message = "got " + describe(actual) + "expected " + describe(expected);
    // The sizes must be compared first, since the loop indexes both vectors by the length of the
    // actual one.
    QVERIFY2(actual.size() == expected.size(), message.constData());
    for (std::size_t i = 0; i < actual.size(); ++i)
        QVERIFY2(same_value(actual[i], expected[i], tolerance), message.constData());
}

// Checks the outcome of `result`, its values when changed, and that a refusal or an unchanged
// series comes with no values and no new difference order.
void verify_result(const TransformResult& result, Expect expect, const Values& expected,
                   double tolerance = 0)
{
    // The changed case checks the values and returns; the other two break out to the shared checks
    // after the switch, where `expected` plays no part.
    switch (expect) {
    case Expect::unchanged:
        QCOMPARE(result.outcome, TransformOutcome::unchanged);
        break;
    case Expect::refused:
        QCOMPARE(result.outcome, TransformOutcome::refused);
        // A refusal must carry its reason, because the message for the user is looked up from it.
        QVERIFY(result.refusal != Refusal::none);
        break;
    case Expect::changed:
        QCOMPARE(result.outcome, TransformOutcome::changed);
        QCOMPARE(result.refusal, Refusal::none);
        verify_values(result.values, expected, tolerance);
        // Returns before the emptiness checks, which a changed result would fail. Its difference
        // order is left to the calling test, since some commands set one and others do not.
        return;
    }
    QVERIFY(result.values.empty());
    QVERIFY(!result.difference_order.has_value());
}

// The sort as the program defines it, literally: descending passes of neighbour swaps on
// "strictly greater", stopping after the first pass without a swap.
void bubble_sort(Values& v)
{
    // With 0 or 1 values the outer loop never starts, so n - 1 is only computed for n of 2 or
    // more. As s is at least 1, j stops at s - 1 without wrapping below zero.
    const std::size_t n = v.size();
    for (std::size_t s = 1; s < n; ++s) {
        bool swapped = false;
        // Each pass runs from the end towards the front and carries small values forward. {3, 1,
        // 2, 1} becomes {1, 3, 1, 2}, then {1, 1, 3, 2}, then {1, 1, 2, 3}.
        for (std::size_t j = n - 1; j >= s; --j) {
            // Being strict, the test leaves equal values, 0 and -0 among them, in their order. It
            // is also false when either side is not a number, so such a value keeps its index and
            // nothing crosses it.
            if (v[j - 1] > v[j]) {
                std::swap(v[j - 1], v[j]);
                swapped = true;
            }
        }
        // A pass without a swap proves that no later pass would swap either, as later passes visit
        // a subset of the same pairs.
        if (!swapped)
            break;
    }
}

} // namespace

// Table columns are stored through Qt's meta-type system, and these lines make the types from
// outside Qt known to it. They stand at global scope, after the anonymous namespace, because the
// macro specialises a template declared there. A new column type needs its own line.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(ElementFunction)
Q_DECLARE_METATYPE(ConstantOperator)
Q_DECLARE_METATYPE(SeriesOperation)
Q_DECLARE_METATYPE(TransformResult)

class TestTransform : public QObject {
    Q_OBJECT

  private slots:
    // The answer k is accepted in 1 … 100000; anything else, Cancel included, changes nothing.
    void natural_numbers_data()
    {
        // Qt calls a function named with the suffix _data first, then runs the test of the same
        // name once for each row. The values of a row must follow the column order and types, and
        // QFETCH finds a column by its exact name. Here a count of 0 means that the answer must
        // change nothing.
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("5") << std::string("5") << 5;
        QTest::newRow("0") << std::string("0") << 0;
        QTest::newRow("1") << std::string("1") << 1;
        // This row and the next hold the upper limit from both sides: 100000 is still accepted,
        // 100001 is not.
        QTest::newRow("100000") << std::string("100000") << 100000;
        QTest::newRow("100001") << std::string("100001") << 0;
        QTest::newRow("abc") << std::string("abc") << 0;
        // The number is read from the start of the text and the rest is ignored, so trailing
        // letters do not spoil an answer, while text with no leading number is rejected.
        QTest::newRow("7x reads 7") << std::string("7x") << 7;
        QTest::newRow("empty (Cancel)") << std::string() << 0;
        QTest::newRow("blanks and plus sign") << std::string("  +3") << 3;
        QTest::newRow("negative") << std::string("-5") << 0;
        QTest::newRow("decimal reads its integer part") << std::string("2.9") << 2;
        QTest::newRow("beyond any integer") << std::string("99999999999999999999999") << 0;
        // The number is 2^32 + 1, which would become the valid answer 1 if it were cut to 32 bits
        // before the range check.
        QTest::newRow("4294967297 does not wrap to 1") << std::string("4294967297") << 0;
    }

    void natural_numbers()
    {
        QFETCH(std::string, answer);
        QFETCH(int, count);
        const TransformResult result = generate_natural_numbers(answer);
        // The value 0 is no real series length here, only the table's mark for a rejected answer.
        if (count == 0) {
            verify_result(result, Expect::unchanged, {});
            return;
        }
        Values expected(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            expected[static_cast<std::size_t>(i)] = i + 1;
        verify_result(result, Expect::changed, expected);
        // A generated series starts afresh, so its order must be present and 0; an absent order
        // would fail this comparison.
        QCOMPARE(result.difference_order, std::optional<std::uint32_t>(0));
    }

    // The generator is the sample generator of the C standard: its well-known first draws.
    void random_generator_draws()
    {
        RandomGenerator generator;
        // Seeding comes first because the draws depend on the state it sets. In the standard's
        // sample, seed 1 gives the state 1103527590, and dividing by 65536 yields the first draw,
        // 16838.
        seed_random(generator, 1);
        const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
        for (int k : expected)
            QCOMPARE(next_random(generator), k);
        // Only the low 15 bits of the tick count are kept: 0x12345678 leaves 0x5678, which is
        // 22136 and so lies within 0 … 32767.
        QCOMPARE(random_seed_from_ticks(0x12345678u), std::uint32_t(0x5678u & 32767u));
    }

    // Draws span 0 … 32767, so over many values both ends -r and +r come out exactly.
    void random_values_fill_the_interval()
    {
        // With 32768 possible draws, 300000 values hit each one about nine times on average, so
        // both ends are very likely to occur. The fixed seed makes the outcome the same on each
        // run.
        const TransformResult result = generate_random_values(300000, "2", 1234);
        QCOMPARE(result.outcome, TransformOutcome::changed);
        QCOMPARE(result.difference_order, std::optional<std::uint32_t>(0));
        QCOMPARE(result.values.size(), std::size_t(300000));
        const auto [low, high] = std::minmax_element(result.values.begin(), result.values.end());
        QCOMPARE(*low, -2.0);
        QCOMPARE(*high, 2.0);
        double mean = 0;
        for (double v : result.values)
            mean += v / 300000;
        // For values spread evenly over -2 … 2 the mean of 300000 of them has a standard deviation
        // of about 0.002, so the bound is wide enough for chance yet catches a shifted interval.
        QVERIFY(std::fabs(mean) < 0.02);

        // The same seed with a smaller count must give the beginning of the longer series, so the
        // count may not influence the draws. The neighbouring seed below must give something else.
        const TransformResult same = generate_random_values(10, "2", 1234);
        const TransformResult other = generate_random_values(10, "2", 1235);
        verify_values(same.values, Values(result.values.begin(), result.values.begin() + 10));
        QVERIFY(same.values != other.values);
    }

    void random_values_refused_answers_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<std::string>("answer");
        // The count is the length of the current series, and 0 stands for having none; there is
        // then nothing to fill, even though the radius is valid.
        QTest::newRow("no current series") << 0 << std::string("2");
        QTest::newRow("0") << 10 << std::string("0");
        QTest::newRow("negative") << 10 << std::string("-1");
        QTest::newRow("empty (Cancel)") << 10 << std::string();
        QTest::newRow("abc") << 10 << std::string("abc");
        QTest::newRow("infinite radius") << 10 << std::string("1e400");
        // The radius itself is finite, but the width 2e308 exceeds the largest double, about
        // 1.8e308, so checking the radius alone would let infinite values through.
        QTest::newRow("r + r overflows") << 10 << std::string("1e308");
    }

    void random_values_refused_answers()
    {
        QFETCH(int, count);
        QFETCH(std::string, answer);
        // A rejected answer counts as unchanged, not as refused: TransformOutcome::refused goes
        // with a Refusal reason, and there is none here.
        verify_result(generate_random_values(count, answer, 7), Expect::unchanged, {});
    }

    void element_functions_data()
    {
        QTest::addColumn<ElementFunction>("function");
        QTest::addColumn<Values>("input");
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<Values>("output");
        using F = ElementFunction;
        // Computed rather than typed, so that the logarithm and exponential rows share one value
        // for e.
        const double e = std::exp(1.0);
        // The spacing of doubles just above 1. The rows below use it to pin where a value starts
        // to count as zero: a magnitude of 2^-52 is refused, while 2^-51 is accepted by the
        // reciprocal.
        const double eps = 0x1p-52;
        QTest::newRow("reciprocal")
            << F::reciprocal << Values{2, 4, -0.5} << Expect::changed << Values{0.5, 0.25, -2};
        // One unsuitable value anywhere refuses the whole command; the result then holds no
        // values, not even those that could be computed.
        QTest::newRow("reciprocal of 0")
            << F::reciprocal << Values{1, 0, 3} << Expect::refused << Values{};
        QTest::newRow("reciprocal of 1e-17")
            << F::reciprocal << Values{1, 1e-17} << Expect::refused << Values{};
        QTest::newRow("reciprocal of -2^-52")
            << F::reciprocal << Values{-eps} << Expect::refused << Values{};
        // The nearest power of two above the limit. The expected value is exact, as the reciprocal
        // of a power of two is again a power of two.
        QTest::newRow("reciprocal of 2^-51")
            << F::reciprocal << Values{2 * eps} << Expect::changed << Values{0x1p51};
        // Not-a-number input is refused as well, although it is not a zero; the logarithm does the
        // same in the next row.
        QTest::newRow("reciprocal of nan")
            << F::reciprocal << Values{2, qnan} << Expect::refused << Values{};
        QTest::newRow("logarithm of nan")
            << F::logarithm << Values{qnan} << Expect::refused << Values{};
        QTest::newRow("logarithm") << F::logarithm << Values{1, e, 10} << Expect::changed
                                   << Values{0, 1, 2.302585092994046};
        QTest::newRow("logarithm of 0")
            << F::logarithm << Values{2, 0} << Expect::refused << Values{};
        QTest::newRow("logarithm of negative")
            << F::logarithm << Values{-1, 2} << Expect::refused << Values{};
        QTest::newRow("logarithm of 1e-20")
            << F::logarithm << Values{1e-20} << Expect::refused << Values{};
        QTest::newRow("logarithm of 2^-52")
            << F::logarithm << Values{eps} << Expect::refused << Values{};
        // Leaving the range of a double is no reason to refuse: e^-1000 lies below the smallest
        // subnormal and gives 0, and e^1000 gives infinity.
        QTest::newRow("exponential") << F::exponential << Values{0, 1, -1000, 1000}
                                     << Expect::changed << Values{1, e, 0, inf};
        QTest::newRow("cosine") << F::cosine << Values{0, pi} << Expect::changed << Values{1, -1};
        // Stops at pi / 2 on purpose of the tolerance: the sine of the double nearest to pi is
        // about 1.2e-16, and a relative tolerance would not accept that for an expected 0.
        QTest::newRow("sine") << F::sine << Values{0, pi / 2} << Expect::changed << Values{0, 1};
        // The infinite input has a finite result, the limit -pi / 2, and must not be refused.
        QTest::newRow("arctangent")
            << F::arctangent << Values{1, -inf, 0} << Expect::changed << Values{pi / 4, -pi / 2, 0};
        QTest::newRow("no current series")
            << F::exponential << Values{} << Expect::unchanged << Values{};
    }

    void element_functions()
    {
        QFETCH(ElementFunction, function);
        QFETCH(Values, input);
        QFETCH(Expect, expect);
        QFETCH(Values, output);
        const TransformResult result = apply_element_function(input, function);
        // The tolerance is about four and a half times 2^-52, room for the rounding of the
        // mathematical library in the last digits.
        verify_result(result, expect, output, 1e-15);
        // An element-wise function gives no new order even when it changes the values;
        // verify_result leaves that case unchecked.
        if (expect != Expect::unchanged)
            QVERIFY(!result.difference_order.has_value());
    }

    void refusal_messages_data()
    {
        // The commands run while the table is built, and each row stores the complete result. The
        // test then looks up the message from the refusal that a real command produced.
        QTest::addColumn<TransformResult>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("owned");
        QTest::newRow("reciprocal")
            << apply_element_function(Values{0}, ElementFunction::reciprocal)
            << "Nella serie vi sono dei valori nulli! Non è possibile "
               "calcolare il reciproco!"
            << true;
        QTest::newRow("logarithm") << apply_element_function(Values{0}, ElementFunction::logarithm)
                                   << "Nella serie vi sono dei valori minori o uguali a zero! "
                                      "Non è possibile calcolare il logaritmo!"
                                   << true;
        // apply_constant takes the constant as a number, whereas apply_constant_operator, used
        // further down, takes the text of the answer.
        QTest::newRow("power") << apply_constant(Values{0}, ConstantOperator::power, -1)
                               << "Nella serie vi sono dei valori nulli e, quindi, l'esponente "
                                  "non può essere negativo!"
                               << true;
        // The quotient is the one refusal in this table whose message has no owner window.
        QTest::newRow("quotient") << combine_series(Values{1}, Values{0}, SeriesOperation::quotient)
                                  << "Nella serie vi sono dei valori nulli! Non è possibile "
                                     "effettuare la divisione!"
                                  << false;
    }

    void refusal_messages()
    {
        QFETCH(TransformResult, result);
        QFETCH(QString, message);
        QFETCH(bool, owned);
        QCOMPARE(result.outcome, TransformOutcome::refused);
        // The message is decoded as UTF-8, which matters for the accented letters; another
        // encoding in either source would make the comparison fail.
        QCOMPARE(QString::fromUtf8(refusal_message(result.refusal)), message);
        QCOMPARE(refusal_has_owner_window(result.refusal), owned);
        QCOMPARE(QString::fromUtf8(refusal_caption), QString(" "));
    }

    void constant_operators_data()
    {
        QTest::addColumn<ConstantOperator>("op");
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<Values>("input");
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<Values>("output");
        using O = ConstantOperator;
        const Values v123{1, 2, 3};
        QTest::newRow("add 2.5") << O::add << std::string("2.5") << v123 << Expect::changed
                                 << Values{3.5, 4.5, 5.5};
        // A constant that leaves each value as it is counts as unchanged, so no result is
        // produced: 0 for adding, 1 for multiplying and for the exponent.
        QTest::newRow("add 0") << O::add << std::string("0") << v123 << Expect::unchanged
                               << Values{};
        QTest::newRow("add -0") << O::add << std::string("-0") << v123 << Expect::unchanged
                                << Values{};
        // Text without a number reads as 0. Here that is the neutral constant and nothing happens,
        // while the same answer to multiply further down turns the series into zeros.
        QTest::newRow("add abc") << O::add << std::string("abc") << v123 << Expect::unchanged
                                 << Values{};
        QTest::newRow("add 7x") << O::add << std::string("7x") << v123 << Expect::changed
                                << Values{8, 9, 10};
        QTest::newRow("multiply -2")
            << O::multiply << std::string("-2") << v123 << Expect::changed << Values{-2, -4, -6};
        QTest::newRow("multiply 1")
            << O::multiply << std::string("1") << v123 << Expect::unchanged << Values{};
        QTest::newRow("multiply 0")
            << O::multiply << std::string("0") << v123 << Expect::changed << Values{0, 0, 0};
        QTest::newRow("multiply abc reads 0")
            << O::multiply << std::string("abc") << v123 << Expect::changed << Values{0, 0, 0};
        QTest::newRow("subtract 1")
            << O::subtract << std::string("1") << v123 << Expect::changed << Values{0, 1, 2};
        QTest::newRow("divide 4") << O::divide << std::string("4") << Values{1, 2}
                                  << Expect::changed << Values{0.25, 0.5};
        // Dividing by 0 is dropped silently, as unchanged. A refusal is kept for unsuitable values
        // in the series, not for an unsuitable constant.
        QTest::newRow("divide 0") << O::divide << std::string("0") << Values{1, 2}
                                  << Expect::unchanged << Values{};
        // The text names a number other than 0, but it is too small for a double, so the check for
        // 0 has to look at the value after reading.
        QTest::newRow("divide 1e-400 reads 0")
            << O::divide << std::string("1e-400") << Values{1, 2} << Expect::unchanged << Values{};
        QTest::newRow("power 2") << O::power << std::string("2") << Values{-3, 0, 2}
                                 << Expect::changed << Values{9, 0, 4};
        QTest::newRow("power -1") << O::power << std::string("-1") << Values{2, 4}
                                  << Expect::changed << Values{0.5, 0.25};
        QTest::newRow("power -1 of 0")
            << O::power << std::string("-1") << Values{2, 0} << Expect::refused << Values{};
        // A negative zero counts as a zero for the negative exponent.
        QTest::newRow("power -1 of -0")
            << O::power << std::string("-1") << Values{-0.0} << Expect::refused << Values{};
        // Only true zeros are refused here: 1e-300 passes, though it is far below the 2^-52 at
        // which the reciprocal function already refuses.
        QTest::newRow("power -1 of 1e-300")
            << O::power << std::string("-1") << Values{1e-300} << Expect::changed << Values{1e300};
        // The square root of a negative number is not a number, and the command stores it as a
        // result instead of refusing.
        QTest::newRow("power 0.5 of -4")
            << O::power << std::string("0.5") << Values{-4} << Expect::changed << Values{qnan};
        // The zero base is included because 0 to the power 0 gives 1, as std::pow defines it, and
        // must not be treated as a refusal.
        QTest::newRow("power 0") << O::power << std::string("0") << Values{0, -2, 5}
                                 << Expect::changed << Values{1, 1, 1};
        QTest::newRow("power 1") << O::power << std::string("1") << v123 << Expect::unchanged
                                 << Values{};
        QTest::newRow("power -2e0 of 0")
            << O::power << std::string("-2e0") << Values{0} << Expect::refused << Values{};
        QTest::newRow("no current series")
            << O::add << std::string("1") << Values{} << Expect::unchanged << Values{};
        // An empty answer must be told apart from one that reads as 0: for multiply and power a 0
        // changes the series, while Cancel has to leave it alone for all five operators.
        for (O op : {O::add, O::multiply, O::subtract, O::divide, O::power})
            QTest::addRow("Cancel %s", constant_operator_caption(op))
                << op << std::string() << v123 << Expect::unchanged << Values{};
    }

    void constant_operators()
    {
        QFETCH(ConstantOperator, op);
        QFETCH(std::string, answer);
        QFETCH(Values, input);
        QFETCH(Expect, expect);
        QFETCH(Values, output);
        const TransformResult result = apply_constant_operator(input, op, answer);
        verify_result(result, expect, output, 1e-15);
        QVERIFY(!result.difference_order.has_value());
    }

    // Answers are read with a full stop whatever the process locale.
    void real_answers_ignore_locale()
    {
        // The Italian locale writes a decimal comma, so a reader that followed the locale would
        // turn "2,5" into 2.5 and stop at the full stop in "2.5".
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (scripts/setup.sh generates it)");
        const double point = read_real_answer("2.5");
        const double comma = read_real_answer("2,5");
        // The text reads as 12.5, with the leading blank skipped and the x ignored, so the series
        // {1} becomes {13.5}.
        const TransformResult result =
            apply_constant_operator(Values{1}, ConstantOperator::add, " 1.25e1x");
        // The locale belongs to the whole process, and a failed QCOMPARE returns at once.
        // Restoring it before the checks keeps a failure here from changing the tests that follow.
        std::setlocale(LC_ALL, "C");
        QCOMPARE(point, 2.5);
        // Reading ends at the comma, which leaves the integer part.
        QCOMPARE(comma, 2.0);
        verify_values(result.values, Values{13.5});
    }

    void series_operations_data()
    {
        QTest::addColumn<SeriesOperation>("operation");
        QTest::addColumn<Values>("a");
        QTest::addColumn<Values>("b");
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<Values>("output");
        using S = SeriesOperation;
        const Values a{10, 20, 30};
        const Values b{1, 2, 3};
        QTest::newRow("sum") << S::sum << a << b << Expect::changed << Values{11, 22, 33};
        QTest::newRow("product") << S::product << a << b << Expect::changed << Values{10, 40, 90};
        QTest::newRow("difference")
            << S::difference << a << b << Expect::changed << Values{9, 18, 27};
        QTest::newRow("quotient") << S::quotient << a << b << Expect::changed << Values{10, 10, 10};
        // The result has the length m of the shorter series, and the surplus 4 and 5 are dropped.
        // The next row checks the same with the longer series on the right.
        QTest::newRow("longer selected file")
            << S::sum << Values{1, 2, 3, 4, 5} << b << Expect::changed << Values{2, 4, 6};
        QTest::newRow("longer first entry")
            << S::difference << b << Values{1, 1, 1, 1, 1} << Expect::changed << Values{0, 1, 2};
        QTest::newRow("quotient by 0")
            << S::quotient << a << Values{1, 0, 2} << Expect::refused << Values{};
        // Divisors follow the same idea as the reciprocal: a tiny magnitude counts as zero, not
        // only an exact 0.
        QTest::newRow("quotient by 1e-17")
            << S::quotient << a << Values{1e-17, 1, 2} << Expect::refused << Values{};
        // Here m is 2, so the third divisor is never used and its zero may not cause a refusal.
        QTest::newRow("zero divisor beyond m")
            << S::quotient << Values{4, 6} << Values{1, 2, 0} << Expect::changed << Values{4, 3};
        QTest::newRow("append") << S::append << Values{1, 2} << Values{7, 8, 9} << Expect::changed
                                << Values{1, 2, 7, 8, 9};
        // Appending needs values on both sides; with either one empty the result is unchanged, not
        // a copy of the other.
        QTest::newRow("append to nothing")
            << S::append << Values{} << b << Expect::unchanged << Values{};
        QTest::newRow("append nothing")
            << S::append << b << Values{} << Expect::unchanged << Values{};
        QTest::newRow("sum with nothing")
            << S::sum << a << Values{} << Expect::unchanged << Values{};
    }

    void series_operations()
    {
        QFETCH(SeriesOperation, operation);
        QFETCH(Values, a);
        QFETCH(Values, b);
        QFETCH(Expect, expect);
        QFETCH(Values, output);
        // The first argument is the left operand: it is the minuend, the dividend and the part
        // that comes first when appending.
        const TransformResult result = combine_series(a, b, operation);
        verify_result(result, expect, output);
        // Unlike a function or a constant, which give no order, combining two series sets the
        // order back to 0.
        if (expect == Expect::changed)
            QCOMPARE(result.difference_order, std::optional<std::uint32_t>(0));
    }

    // Through files: only the values the operation needs are read, and the warnings of a file
    // that cannot be opened come from the counting.
    void series_operations_on_files_data()
    {
        // The selected file is the left operand and the first entry the right one. The last column
        // lists the expected warnings in the order they appear.
        QTest::addColumn<SeriesOperation>("operation");
        QTest::addColumn<std::string>("selected");
        QTest::addColumn<std::string>("first");
        QTest::addColumn<Expect>("expect");
        QTest::addColumn<Values>("output");
        QTest::addColumn<QStringList>("warnings");
        using S = SeriesOperation;
        QTest::newRow("sum, different lengths")
            << S::sum << std::string("5.dat") << std::string("3.dat") << Expect::changed
            << Values{11, 22, 33} << QStringList{};
        QTest::newRow("quotient, zero beyond m")
            << S::quotient << std::string("2.dat") << std::string("zero3.dat") << Expect::changed
            << Values{10, 10} << QStringList{};
        QTest::newRow("quotient, zero within m")
            << S::quotient << std::string("5.dat") << std::string("zero3.dat") << Expect::refused
            << Values{} << QStringList{};
        QTest::newRow("append") << S::append << std::string("2.dat") << std::string("3.dat")
                                << Expect::changed << Values{10, 20, 1, 2, 3} << QStringList{};
        // Only the 4 before the text line is used, and the 5 after it is lost. The command still
        // succeeds with what was read, and the warning appears once.
        QTest::newRow("non-numeric line ends the file")
            << S::append << std::string("text.dat") << std::string("2.dat") << Expect::changed
            << Values{4, 10, 20} << QStringList{"numeric text.dat"};
        QTest::newRow("missing first entry")
            << S::product << std::string("3.dat") << std::string("missing.dat") << Expect::unchanged
            << Values{} << QStringList{"open missing.dat"};
        // The two missing files show the difference in flow: a sum counts both files before giving
        // up and so warns twice, while append in the next row stops at the first.
        QTest::newRow("missing selected file, both counted")
            << S::sum << std::string("missing.dat") << std::string("nothing.dat")
            << Expect::unchanged << Values{} << QStringList{"open missing.dat", "open nothing.dat"};
        QTest::newRow("append, missing selected file stops first")
            << S::append << std::string("missing.dat") << std::string("nothing.dat")
            << Expect::unchanged << Values{} << QStringList{"open missing.dat"};
    }

    void series_operations_on_files()
    {
        QFETCH(SeriesOperation, operation);
        QFETCH(std::string, selected);
        QFETCH(std::string, first);
        QFETCH(Expect, expect);
        QFETCH(Values, output);
        QFETCH(QStringList, warnings);
        // Each row gets a fresh directory, removed with its contents when the test function
        // returns, also after a failed check.
        QTemporaryDir dir;
        // Two of the files end their lines with CR LF and the others with LF alone, so both forms
        // are read in these rows.
        write_bytes(dir.filePath("5.dat"), "10\r\n20\r\n30\r\n40\r\n50\r\n");
        write_bytes(dir.filePath("3.dat"), "1\r\n2\r\n3\r\n");
        write_bytes(dir.filePath("2.dat"), "10\n20\n");
        write_bytes(dir.filePath("zero3.dat"), "1\n2\n0\n");
        write_bytes(dir.filePath("text.dat"), "4\nabc\n5\n");
        // Builds the full path without creating anything, so the names missing.dat and nothing.dat
        // lead to files that do not exist.
        const auto path = [&](const std::string& name) {
            return dir.filePath(QString::fromStdString(name)).toStdString();
        };
        RecordedWarnings recorded(dir.path());
        const TransformResult result =
            combine_series_files(path(selected), path(first), operation, &recorded);
        verify_result(result, expect, output);
        // The comparison covers order and number, so a row with an empty list also proves that no
        // warning appeared.
        QCOMPARE(recorded.shown, warnings);
    }

    // A file that cannot be read (here a folder named like a series file) gives its warning and
    // no values, so the operation leaves everything unchanged rather than combining zeros.
    void series_operations_on_unreadable_files_data()
    {
        QTest::addColumn<SeriesOperation>("operation");
        QTest::addColumn<std::string>("selected");
        QTest::addColumn<std::string>("first");
        QTest::addColumn<QStringList>("warnings");
        using S = SeriesOperation;
        // Each row pairs the folder with a readable file, once on either side, and expects a
        // single warning: the readable file adds none, and the folder is not reported twice.
        QTest::newRow("sum, first entry")
            << S::sum << std::string("3.dat") << std::string("folder.dat")
            << QStringList{"open folder.dat"};
        QTest::newRow("quotient, selected entry")
            << S::quotient << std::string("folder.dat") << std::string("3.dat")
            << QStringList{"open folder.dat"};
        QTest::newRow("append, first entry")
            << S::append << std::string("3.dat") << std::string("folder.dat")
            << QStringList{"open folder.dat"};
        QTest::newRow("append, selected entry")
            << S::append << std::string("folder.dat") << std::string("3.dat")
            << QStringList{"open folder.dat"};
    }

    void series_operations_on_unreadable_files()
    {
        QFETCH(SeriesOperation, operation);
        QFETCH(std::string, selected);
        QFETCH(std::string, first);
        QFETCH(QStringList, warnings);
        QTemporaryDir dir;
        write_bytes(dir.filePath("3.dat"), "1\r\n2\r\n3\r\n");
        // The path exists, unlike a missing file, so a check for existence alone would not catch
        // it. Its creation is verified because otherwise the test would pass for a merely missing
        // file.
        QVERIFY(QDir(dir.path()).mkdir("folder.dat"));
        const auto path = [&](const std::string& name) {
            return dir.filePath(QString::fromStdString(name)).toStdString();
        };
        RecordedWarnings recorded(dir.path());
        const TransformResult result =
            combine_series_files(path(selected), path(first), operation, &recorded);
        verify_result(result, Expect::unchanged, {});
        QCOMPARE(recorded.shown, warnings);
    }

    // 1, 4, 9, 16 differenced three times in a row: the order counts 1, 2, then the third is
    // refused for want of values and the order stays.
    void differences_count_their_order()
    {
        // The second argument is the order so far, and a changed result carries that order plus
        // one. Each step also shortens the series by one: four values, then three, then two.
        const TransformResult first = take_first_differences(Values{1, 4, 9, 16}, 0);
        verify_result(first, Expect::changed, {3, 5, 7});
        QCOMPARE(first.difference_order, std::optional<std::uint32_t>(1));
        const TransformResult second = take_first_differences(first.values, 1);
        verify_result(second, Expect::changed, {2, 2});
        QCOMPARE(second.difference_order, std::optional<std::uint32_t>(2));
        // Two values are too few, so the result is unchanged and holds no order; the caller stays
        // at 2.
        verify_result(take_first_differences(second.values, 2), Expect::unchanged, {});
    }

    // Sorting between two differences leaves the order; a cumulation resets it.
    void difference_order_across_commands()
    {
        // The differences are {-4, 3, -4}, which the sort turns into {-4, -4, 3}: still three
        // values, just enough for a second difference.
        const TransformResult differenced = take_first_differences(Values{5, 1, 4, 0}, 0);
        const TransformResult sorted = sort_series(differenced.values);
        QVERIFY(!sorted.difference_order.has_value());
        // The sorted result has no order of its own, so the order 1 is taken from the earlier
        // result, as a caller that keeps it would do, and becomes 2.
        QCOMPARE(
            take_first_differences(sorted.values, *differenced.difference_order).difference_order,
            std::optional<std::uint32_t>(2));

        const TransformResult cumulated = take_cumulation(Values{1, 2, 3, 4});
        verify_result(cumulated, Expect::changed, {1, 3, 6, 10});
        QCOMPARE(cumulated.difference_order, std::optional<std::uint32_t>(0));
        // Differencing undoes the cumulation except for the first value: {1, 3, 6, 10} gives {2,
        // 3, 4}, and the leading 1 is gone.
        const TransformResult back = take_first_differences(cumulated.values, 0);
        verify_result(back, Expect::changed, {2, 3, 4});
        QCOMPARE(back.difference_order, std::optional<std::uint32_t>(1));
    }

    void too_short_series_data()
    {
        // The two flags say whether the command changes the series. Differences need at least
        // three values, cumulation and sort at least two.
        QTest::addColumn<Values>("input");
        QTest::addColumn<bool>("differences");
        QTest::addColumn<bool>("cumulation_and_sort");
        QTest::newRow("none") << Values{} << false << false;
        QTest::newRow("one value") << Values{1} << false << false;
        QTest::newRow("two values") << Values{2, 1} << false << true;
        QTest::newRow("three values") << Values{1, 3, 2} << true << true;
    }

    void too_short_series()
    {
        QFETCH(Values, input);
        QFETCH(bool, differences);
        QFETCH(bool, cumulation_and_sort);
        const auto outcome = [](bool changed) {
            return changed ? TransformOutcome::changed : TransformOutcome::unchanged;
        };
        // The order 4 is arbitrary; only the outcome is compared.
        QCOMPARE(take_first_differences(input, 4).outcome, outcome(differences));
        QCOMPARE(take_cumulation(input).outcome, outcome(cumulation_and_sort));
        QCOMPARE(sort_series(input).outcome, outcome(cumulation_and_sort));
    }

    // The kernels write nothing for a count below 2.
    void kernels_leave_short_targets_alone()
    {
        const Values source{1, 2};
        // The value -7 is a marker that neither kernel could produce from {1, 2}, so any write
        // shows. Both buffers hold two values although the count is 1, so even a stray write to
        // the second stays inside the vector.
        Values target{-7, -7};
        first_differences(source.data(), target.data(), 1);
        cumulate(source.data(), target.data(), 1);
        verify_values(target, {-7, -7});
    }

    void sort_cases_data()
    {
        QTest::addColumn<Values>("input");
        QTest::addColumn<Values>("output");
        QTest::newRow("ties") << Values{3, 1, 2, 1} << Values{1, 1, 2, 3};
        // A series already in order is still reported as changed, as the test expects that outcome
        // for each row.
        QTest::newRow("already ascending") << Values{1, 2, 3} << Values{1, 2, 3};
        // The three zeros compare equal and keep their order +, -, +; only the -1 moves past them.
        // same_value makes the signs count.
        QTest::newRow("zeros keep their order")
            << Values{0.0, -1, -0.0, 0.0} << Values{-1, 0.0, -0.0, 0.0};
        // The value that is not a number stays at index 2, and each side is sorted on its own: {3,
        // 1} to {1, 3} and {2, -5, 0} to {-5, 0, 2}.
        QTest::newRow("nan splits the runs")
            << Values{3, 1, qnan, 2, -5, 0} << Values{1, 3, qnan, -5, 0, 2};
        QTest::newRow("nan at both ends") << Values{qnan, 2, 1, qnan} << Values{qnan, 1, 2, qnan};
        QTest::newRow("infinities") << Values{inf, -inf, 0} << Values{-inf, 0, inf};
    }

    void sort_cases()
    {
        QFETCH(Values, input);
        QFETCH(Values, output);
        Values literal = input;
        // The reference sort is checked against the handwritten output too, which supports its use
        // as the yardstick for the random series below.
        bubble_sort(literal);
        verify_values(literal, output);
        verify_result(sort_series(input), Expect::changed, output);
    }

    // Random data with many ties, signed zeros, infinities and numbers that are not numbers, or
    // with magnitudes across the whole double range: the result must be the literal bubble
    // sort's, bit for bit.
    void sort_matches_bubble_sort_data()
    {
        // A `distinct` of 0 switches random_series to random bit patterns. Each row has its own
        // fixed seed, so a failure can be repeated.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("distinct");
        QTest::addColumn<double>("nan_share");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("no nan, many ties") << 2000 << 5 << 0.0 << 1u;
        QTest::newRow("no nan, few ties") << 1500 << 100000 << 0.0 << 2u;
        QTest::newRow("no nan, any magnitude") << 3000 << 0 << 0.0 << 7u;
        QTest::newRow("rare nan") << 2000 << 7 << 0.002 << 3u;
        QTest::newRow("rare nan, any magnitude") << 3000 << 0 << 0.001 << 8u;
        QTest::newRow("frequent nan") << 1000 << 4 << 0.2 << 4u;
        QTest::newRow("mostly nan") << 300 << 3 << 0.8 << 5u;
        QTest::newRow("small") << 9 << 3 << 0.3 << 6u;
    }

    void sort_matches_bubble_sort()
    {
        QFETCH(int, size);
        QFETCH(int, distinct);
        QFETCH(double, nan_share);
        QFETCH(unsigned, seed);
        // Created outside the loop so that its state carries on and the five rounds sort five
        // different series.
        std::mt19937_64 random(seed);
        for (int round = 0; round < 5; ++round) {
            const Values input = random_series(random, size, distinct, nan_share);
            Values expected = input;
            bubble_sort(expected);
            Values actual = input;
            sort_ascending(actual);
            // Comparing bits goes further than same_value: it also tells apart not-a-number values
            // of different sign, so each must be the very one the bubble sort leaves at that
            // index.
            for (std::size_t i = 0; i < actual.size(); ++i)
                QCOMPARE(std::bit_cast<std::uint64_t>(actual[i]),
                         std::bit_cast<std::uint64_t>(expected[i]));
        }
    }

    // Without values that are not numbers the bubble sort is a stable sort on "<": long series
    // against the standard library's, bit for bit.
    void long_sort_matches_stable_sort_data()
    {
        QTest::addColumn<int>("distinct");
        QTest::newRow("any magnitude") << 0;
        QTest::newRow("many ties") << 50;
    }

    void long_sort_matches_stable_sort()
    {
        QFETCH(int, distinct);
        std::mt19937_64 random(99);
        // The share must stay 0, because std::stable_sort needs a consistent order and values that
        // are not numbers break it. At this length the bubble sort could need about 2e10
        // comparisons, too many for a reference.
        const Values input = random_series(random, 200000, distinct, 0);
        Values expected = input;
        std::stable_sort(expected.begin(), expected.end());
        Values actual = input;
        sort_ascending(actual);
        // One check over the whole range; std::equal reads as many expected values as there are
        // actual ones, and both vectors are copies of the same input.
        QVERIFY(std::equal(actual.begin(), actual.end(), expected.begin(), [](double a, double b) {
            return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
        }));
    }

  private:
    // `size` values: a share `nan_share` of numbers that are not numbers (either sign); the
    // others drawn from `distinct` grid values, -0, +0 and both infinities, or, when
    // `distinct` is 0, from random bit patterns (subnormals, huge and tiny magnitudes).
    static Values random_series(std::mt19937_64& random, int size, int distinct, double nan_share)
    {
        std::bernoulli_distribution is_nan(nan_share);
        // The bounds are inclusive, giving distinct + 4 equally likely outcomes: the grid values
        // first, then one each for -0, both infinities and +0. With 5 grid values that makes nine.
        std::uniform_int_distribution<int> pick(0, distinct + 3);
        Values values(static_cast<std::size_t>(size));
        for (double& v : values) {
            // Decided before anything else, so the share applies to both ways of drawing the
            // remaining values.
            if (is_nan(random)) {
                v = random() % 2 ? qnan : -qnan;
                continue;
            }
            if (distinct == 0) {
                // Patterns that are not numbers are drawn again, so `nan_share` alone governs how
                // many appear, and a share of 0 gives none. Infinite patterns are kept.
                do
                    v = std::bit_cast<double>(random());
                while (std::isnan(v));
                continue;
            }
            // The grid is centred near 0 with uneven steps, and its values all differ: with
            // `distinct` 5, k from 0 to 4 gives -2, -0.75, 0.5, 1 and 2.25. The halving is an
            // integer division.
            const int k = pick(random);
            if (k == distinct)
                v = -0.0;
            else if (k == distinct + 1)
                v = inf;
            else if (k == distinct + 2)
                v = -inf;
            else if (k == distinct + 3)
                v = 0.0;
            else
                v = k - distinct / 2 + (k % 3) * 0.25;
        }
        return values;
    }
};

// Supplies a main function without a graphical application, so the tests run without a display.
// The include after it brings in the meta-object code for Q_OBJECT, needed because the class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTransform)
#include "test_transform.moc"
