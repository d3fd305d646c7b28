// Tests of the transformation, saving, listing and options commands on the real main window,
// driven through handle_command with scripted dialogs in a temporary folder of series files.
// Pictures are checked against images drawn independently with the same primitives.
#include "analysis/statistics.h"
#include "charts/line_chart.h"
#include "charts/primitives.h"
#include "commands/command_dispatch.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "surfaces/qimage_surface.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <charconv>

#include <QListWidget>

#include <cmath>
#include <cstring>
#include <limits>

using namespace quilmor;

namespace {

// The expected result of a transformation that overflows a double. same_values compares it exactly
// instead of within a tolerance.
constexpr double inf = std::numeric_limits<double>::infinity();

// The text of a series file, one value to a line. Seventeen significant digits are enough for a
// double to read back as exactly the same double, so a value such as 0.5000001 reaches the
// workspace unrounded and the expected results can be computed from the literals in the tables.
std::string series_text(const QList<double>& values)
{
    std::string text;
    for (double v : values)
        text += c_format("%.17g\n", v);
    return text;
}

// A copy of the current series, independent of the workspace, so it still holds the old values
// after the next command. The lower bound of 0 keeps the end iterator from falling before the
// beginning if the count is negative.
std::vector<double> current_values()
{
    return {workspace.series.values().begin(),
            workspace.series.values().begin() + std::max(workspace.series.size(), 0)};
}

// Compares the lengths first, then value by value with a tolerance of 1e-12, which is absolute up
// to 1 and relative above it: a wanted 0.25 allows 1e-12, a wanted 1e300 allows 1e288.
bool same_values(const std::vector<double>& got, const QList<double>& want)
{
    if (got.size() != static_cast<std::size_t>(want.size()))
        return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double w = want[static_cast<qsizetype>(i)];
        // An infinite wanted value needs its own branch. With w infinite both the difference from
        // a finite value and the tolerance would be infinite, "greater than" would be false, and
        // any finite result would pass.
        if (std::isinf(w) ? got[i] != w : std::abs(got[i] - w) > 1e-12 * std::max(1.0, std::abs(w)))
            return false;
    }
    return true;
}

// The line chart of the current series drawn over `base` as the common refresh draws it, with
// the palette rotation as it stood before the command.
QImage with_line_chart(QImage base, int rotation_before)
{
    // The image is taken by value, so the chart is painted on this function's own copy and the
    // caller's picture stays usable for further comparisons.
    QImageSurface surface(base);
    // A local copy goes to draw_chart, so that drawing the expected picture does not advance
    // workspace.rotation_index. The class counts are likewise scratch storage that no test reads.
    int rotation = rotation_before;
    ClassCounts counts{};
    draw_chart(surface, workspace_chart_settings(), rotation, workspace.series.values(),
               workspace.series.size(), false, statistics_title, workspace.series.statistics(),
               workspace.series.size(), counts);
    return base;
}

// A cleared image of the graph area's size, with `label` in its bottom-left corner.
QImage cleared_with_label(const std::string& label)
{
    // area_image is used here for its size and format, since the clearing that follows paints over
    // its content. Colours, grid flag and line height come from the workspace at the time of the
    // call, so call this after the command whose settings should show in the picture.
    QImage image = area_image();
    QImageSurface surface(image);
    clear_graph_area(surface, workspace.background_colour, workspace.grid_flag != 0);
    // The label stands one text line and one pixel above the bottom edge: with a height of 300 and
    // a line height of 16 its top is at 283. An empty label draws nothing, which gives the plainly
    // cleared area.
    if (!label.empty())
        draw_text(surface, 2, image.height() - workspace.line_height - 1, label,
                  workspace.text_colour);
    return image;
}

// Everything a refused or ignored transformation must leave exactly as it was.
struct SeriesState {
    std::vector<double> values;
    int count;
    std::vector<double> autocorrelation;
    std::vector<double> spectrum;
    std::vector<std::int32_t> wave_indices;
    SeriesStatistics statistics;
    int difference_order;
    ViewMode view_mode;
    QImage image;

    static SeriesState take()
    {
        const CurrentSeries& s = workspace.series;
        // Turns a view of the workspace's data into a vector of its own, whatever the element
        // type. A stored view would not do, as it would not preserve the old values once the
        // command has changed them.
        const auto copy = [](auto span) {
            return std::vector<typename decltype(span)::value_type>(span.begin(), span.end());
        };
        // The braces fill the members by position, so this list must keep the order in which they
        // are declared above. A new member needs its place here and a term in operator==, or a
        // change to it goes unnoticed.
        return {copy(s.values()),
                s.size(),
                copy(s.autocorrelation()),
                copy(s.spectrum()),
                copy(s.wave_indices()),
                s.statistics(),
                s.difference_order(),
                workspace.view_mode,
                area_image()};
    }
    // Equality is strict: there is no tolerance, and 0 and -0 differ because their bytes do. That
    // suits a command that must not touch the series at all, while computed results are compared
    // with same_values instead.
    bool operator==(const SeriesState& o) const
    {
        // Bytes, so that values that are not numbers compare equal to themselves.
        const auto same = [](const auto& a, const auto& b) {
            // The lengths are compared first, so memcmp never reads beyond the shorter vector.
            // Empty vectors are settled before the call because their data pointer may be null,
            // which memcmp does not accept even for zero bytes.
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
        };
        return same(values, o.values) && count == o.count &&
               same(autocorrelation, o.autocorrelation) && same(spectrum, o.spectrum) &&
               same(wave_indices, o.wave_indices) &&
               std::memcmp(&statistics, &o.statistics, sizeof statistics) == 0 &&
               difference_order == o.difference_order && view_mode == o.view_mode &&
               image == o.image;
    }
};

// What a transformation may do: compute new values and redraw, do nothing without a word, or show
// one message and do nothing. The last two must both leave SeriesState equal.
enum class Outcome { changed, unchanged, refused };

// A prompt answer in a table: accept what is proposed, type a text, or cancel.
struct Answer {
    // The default, none, scripts no answer at all and is meant for commands that should not open a
    // prompt. The text matters only together with type.
    enum Kind { none, accept, type, cancel } kind = none;
    QString text;
};
// The text is read as UTF-8 and copied into the answer, so the argument may be a temporary string,
// as it is in the wave and radial period tests.
Answer typed(const char* text)
{
    return {Answer::type, QString::fromUtf8(text)};
}
const Answer cancelled{Answer::cancel, {}};
const Answer accepted{Answer::accept, {}};

} // namespace

// The data tables store their cells through Qt's metatype system, which has to know these two
// types before addColumn and QFETCH use them. The macro must stand at global scope, hence outside
// the unnamed namespace and ahead of the class.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Answer)

class TestTransformCommands : public QObject, protected WindowFixture {
    Q_OBJECT

  private:
    // Opens the main window and starts from a cleared graph area, so that later pictures do not
    // depend on what opening has drawn. It may be called again within a test to act as a new
    // program start.
    void open_window()
    {
        open_main_window();
        clear_graph_area();
    }

    // Hands the scripted answer to the dialogs. Accept without a text confirms whatever the prompt
    // proposes, which is not the same as typing: the proposal is 0 for most constants and 6 for
    // the number of waves.
    void queue(const Answer& answer)
    {
        switch (answer.kind) {
        case Answer::none:
            break;
        case Answer::accept:
            dialogs_.queue_prompt_accept();
            break;
        case Answer::type:
            dialogs_.queue_prompt_accept(answer.text);
            break;
        case Answer::cancel:
            dialogs_.queue_prompt_cancel();
            break;
        }
    }

    // Sends a command as the menu would. The answer has to be queued first, because the prompt is
    // opened and answered inside handle_command, before that call returns.
    void command(int number, const Answer& answer = {})
    {
        queue(answer);
        handle_command(make_command_word(number, code_menu));
    }

    // Writes the files, adds them to the selection list in this order (the first is its first
    // entry) and selects the entry of `selected` without loading it.
    void make_selection(const QList<std::pair<QString, QList<double>>>& files,
                        const QString& selected)
    {
        // The files have to be on disk before the file list is refreshed, or the refresh could not
        // find them.
        for (const auto& [name, values] : files)
            write_bytes(path(name), series_text(values));
        refresh_file_list();
        QStringList names;
        for (const auto& file : files)
            names << file.first;
        add_to_selection(names);
        // The row is looked up by name, so a test can select any entry without counting positions.
        // Loading is a separate step, which lets the tests of operations between series select one
        // entry while another series is current.
        select_quietly(workspace.selection_list, row_of(workspace.selection_list, selected));
    }

    // Loads `values` as the current series from the file `name`, as a click in the selection
    // list does.
    void load(const QList<double>& values, const QString& name = "S.DAT")
    {
        // The selection list gets this one file and its entry is selected; the command word that
        // follows then triggers the load. The size check returns only from load itself, so after a
        // mismatch the calling test is marked as failed but still runs on.
        make_selection({{name, values}}, name);
        handle_command(make_command_word(cmd_selection_list, code_selection_change));
        QCOMPARE(workspace.series.size(), int(values.size()));
    }

  private slots:
    void initTestCase() { start_fixture(); }

    // Qt Test runs init before and cleanup after each test function, and around each single row of
    // a data table. A row therefore always works in a window opened for it, and the prompts and
    // messages it counts are its own.
    void init()
    {
        enter_test_folder();
        open_window();
    }

    void cleanup() { close_fixture(); }

    // A count of 0 marks the answers that must generate nothing. The accepted range is 1 to
    // 100000, and only the leading number of the text is read, so 7x gives 7 while abc gives no
    // number.
    void natural_numbers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("5") << typed("5") << 5;
        QTest::newRow("100000 is the largest") << typed("100000") << 100000;
        QTest::newRow("7x reads as 7") << typed("7x") << 7;
        QTest::newRow("blank and sign before the digits") << typed("  +3") << 3;
        // The prompt proposes 0, so confirming it without typing ends like Cancel: no series and
        // no message.
        QTest::newRow("0 proposed and accepted") << accepted << 0;
        QTest::newRow("100001") << typed("100001") << 0;
        QTest::newRow("abc") << typed("abc") << 0;
        QTest::newRow("-4") << typed("-4") << 0;
        QTest::newRow("Cancel") << cancelled << 0;
    }

    // In an empty workspace: the generator needs no current series.
    void natural_numbers()
    {
        QFETCH(Answer, answer);
        QFETCH(int, count);
        const SeriesState before = SeriesState::take();
        command(cmd_natural_numbers, answer);
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        QCOMPARE(dialogs_.prompts[0].caption, QString("numero dati?"));
        QCOMPARE(dialogs_.prompts[0].proposed, QString("0"));
        QVERIFY(dialogs_.messages.empty());
        // Answers out of range are ignored silently. The whole workspace state is compared, since
        // an empty series left behind in place of no change could also have redrawn the area or
        // switched the view.
        if (count == 0) {
            QVERIFY(SeriesState::take() == before);
            return;
        }
        QCOMPARE(workspace.series.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(workspace.series.values()[std::size_t(i)], double(i + 1));
        // The derived arrays are recomputed together with the values: one autocorrelation value
        // for each data value and half as many waves, rounded down. For 5 values that makes 5, 2
        // and 2.
        QCOMPARE(workspace.series.autocorrelation().size(), std::size_t(count));
        QCOMPARE(workspace.series.spectrum().size(), std::size_t(count / 2));
        QCOMPARE(workspace.series.wave_indices().size(), std::size_t(count / 2));
        QCOMPARE(workspace.view_mode, ViewMode::line_chart);
        // For 1 to n the mean is (n + 1) / 2 and the range n - 1, so 5 values give 3 and 4. These
        // formulas need no loop and are independent of the code under test.
        QCOMPARE(workspace.series.statistics().mean, (count + 1) / 2.0);
        QCOMPARE(workspace.series.statistics().range, double(count - 1));
        // The squared distances from the mean 3 are 4, 1, 0, 1 and 4, together 10. Divided by n -
        // 1 = 4 they give 2.5, so this pins the sample variance; dividing by n would give 2.
        if (count == 5)
            QCOMPARE(workspace.series.statistics().variance, 2.5);
        QCOMPARE(workspace.series_label->text(), QString("<serie>")); // no new name
    }

    void random_values()
    {
        load({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // Set by hand to a value other than 0, so that the reset to 0 checked below is really the
        // work of the command.
        workspace.series.set_difference_order(3);
        command(cmd_random, typed("2"));
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        QCOMPARE(dialogs_.prompts[0].caption, QString("raggio dell'intervallo random?"));
        QCOMPARE(workspace.series.size(), 10);
        // The answer is the radius of an interval around 0: 2 allows values from -2 to 2. The
        // number of values stays that of the loaded series, here 10.
        for (double v : current_values())
            QVERIFY(v >= -2 && v <= 2);
        QVERIFY(!same_values(current_values(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(workspace.series.difference_order(), 0);

        // A radius of 0, a negative one and Cancel must all be ignored. One comparison after the
        // three commands is enough, as a later one would not undo a change made by an earlier one.
        const SeriesState before = SeriesState::take();
        for (const Answer& answer : {typed("0"), typed("-1"), cancelled})
            command(cmd_random, answer);
        QVERIFY(SeriesState::take() == before);
    }

    // One command on a loaded series shown as its autocorrelation chart (view mode 2), so that a
    // refresh that should not have run would change the view and the picture.
    void transformations_of_the_values_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<QString>("message");

        const QString zero_reciprocal =
            "Nella serie vi sono dei valori nulli! Non è possibile calcolare il reciproco!";
        const QString not_positive = "Nella serie vi sono dei valori minori o uguali a zero! Non "
                                     "è possibile calcolare il logaritmo!";
        const QString zero_power = "Nella serie vi sono dei valori nulli e, quindi, l'esponente "
                                   "non può essere negativo!";
        // The three helpers fill the columns in the order declared above and leave empty what
        // their outcome does not use. The expected list of an unchanged or refused row is never
        // read, because the state snapshot is compared instead.
        const auto changed = [](const char* name, int number, QList<double> values, Answer answer,
                                QList<double> expected) {
            QTest::newRow(name) << number << values << answer << Outcome::changed << expected
                                << QString();
        };
        const auto unchanged = [](const char* name, int number, QList<double> values,
                                  Answer answer) {
            QTest::newRow(name) << number << values << answer << Outcome::unchanged
                                << QList<double>{} << QString();
        };
        const auto refused = [](const char* name, int number, QList<double> values, Answer answer,
                                const QString& message) {
            QTest::newRow(name) << number << values << answer << Outcome::refused << QList<double>{}
                                << message;
        };
        const Answer none;
        changed("reciprocal", cmd_reciprocal, {2, 4, -0.5}, none, {0.5, 0.25, -2});
        refused("reciprocal of 0", cmd_reciprocal, {1, 0, 3}, none, zero_reciprocal);
        // For the reciprocal a value as small as 1e-17 already counts as zero, and one such value
        // refuses the whole series. The power command draws this line elsewhere, see the row with
        // 1e-300.
        refused("reciprocal of 1e-17", cmd_reciprocal, {1, 1e-17, 3}, none, zero_reciprocal);
        changed("logarithm", cmd_logarithm, {1, std::exp(1.0), 10}, none, {0, 1, std::log(10.0)});
        refused("logarithm of 0", cmd_logarithm, {1, 0, 3}, none, not_positive);
        refused("logarithm of -2", cmd_logarithm, {1, 3, -2}, none, not_positive);
        // A tiny positive value is treated like zero here too, although its logarithm exists:
        // 1e-20 is refused with the same message as 0 and -2.
        refused("logarithm of 1e-20", cmd_logarithm, {1e-20, 3}, none, not_positive);
        // An overflow is not an error: exp(1000) exceeds the largest double, and the infinity is
        // stored in the series and drawn like any other result.
        changed("exponential overflows", cmd_exponential, {0, 1000}, none, {1, inf});
        changed("cosine", cmd_cosine, {0, 2}, none, {1, std::cos(2.0)});
        changed("sine", cmd_sine, {0, 2}, none, {0, std::sin(2.0)});
        changed("arc tangent", cmd_arc_tangent, {0, 1}, none, {0, std::atan(1.0)});
        changed("add 2.5", cmd_add_constant, {1, 2, 3}, typed("2.5"), {3.5, 4.5, 5.5});
        // A constant that would change nothing counts as no command. The values would be the same
        // either way; what the row guards is that the autocorrelation view and its picture stay as
        // they are.
        unchanged("add 0", cmd_add_constant, {1, 2, 3}, accepted);
        unchanged("add, Cancel", cmd_add_constant, {1, 2, 3}, cancelled);
        changed("multiply by -2", cmd_multiply_constant, {1, 2, 3}, typed("-2"), {-2, -4, -6});
        unchanged("multiply by 1", cmd_multiply_constant, {1, 2, 3}, typed("1"));
        unchanged("multiply, Cancel", cmd_multiply_constant, {1, 2, 3}, cancelled);
        // For a product the proposed 0 is not neutral, so confirming it does set every value to 0.
        // Only 1 and Cancel leave the series alone.
        changed("multiply by the proposed 0", cmd_multiply_constant, {1, 2, 3}, accepted,
                {0, 0, 0});
        // A text without a number is read as 0 and then applied like a typed 0, which for a
        // product clears the values instead of being ignored.
        changed("multiply by abc reads 0", cmd_multiply_constant, {1, 2}, typed("abc"), {0, 0});
        changed("subtract 1", cmd_subtract_constant, {1, 2, 3}, typed("1"), {0, 1, 2});
        changed("divide by 4e0", cmd_divide_constant, {1, 2}, typed("4e0"), {0.25, 0.5});
        // Division by zero is ignored without a message, unlike the refusals that depend on the
        // values of the series. The row below holds the same for -0, which compares equal to 0.
        unchanged("divide by 0", cmd_divide_constant, {1, 2}, typed("0"));
        unchanged("divide by -0", cmd_divide_constant, {1, 2}, typed("-0"));
        changed("power 2", cmd_power_constant, {-3, 0, 2}, typed("2"), {9, 0, 4});
        changed("power -1", cmd_power_constant, {2, 4}, typed("-1"), {0.5, 0.25});
        // With a negative exponent 1e-300 is still accepted and gives 1e300, which a double can
        // hold. The reciprocal command would refuse far larger values, so the two must not share
        // one limit.
        changed("power -1 of 1e-300", cmd_power_constant, {1e-300, 2}, typed("-1"), {1e300, 0.5});
        refused("power -1 of 0", cmd_power_constant, {2, 0}, typed("-1"), zero_power);
        // Confirming the proposed exponent 0 is a real change: every value becomes 1, including 0,
        // as pow defines 0 to the power 0 as 1.
        changed("power 0 of 0", cmd_power_constant, {0, 5}, accepted, {1, 1});
        unchanged("power, Cancel", cmd_power_constant, {2, 3}, cancelled);
        unchanged("power 1", cmd_power_constant, {2, 3}, typed("1"));
        changed("sort", cmd_sort, {3, 1, 2, 1}, none, {1, 1, 2, 3});
        // A sort that moves nothing is still carried out as a change. The line chart is drawn and
        // the view leaves the autocorrelation, in contrast to adding 0 or multiplying by 1.
        changed("sort of an ascending series", cmd_sort, {1, 2, 3}, none, {1, 2, 3});
    }

    void transformations_of_the_values()
    {
        QFETCH(int, number);
        QFETCH(QList<double>, values);
        QFETCH(Answer, answer);
        QFETCH(Outcome, outcome);
        QFETCH(QList<double>, expected);
        QFETCH(QString, message);

        load(values);
        clear_graph_area();
        // The chart shows at most 40 lags, and fewer if the series is shorter: the 3 values of
        // most rows give 3 lags.
        const int lags = std::min(workspace.series.size(), 40);
        draw_workspace_chart(workspace.series.autocorrelation(), lags, true, autocorrelation_title);
        workspace.view_mode = ViewMode::autocorrelation;
        // An order of 2 cannot come from loading, so a command that reset or counted it would be
        // caught. It is set before the snapshot, which has to contain it.
        workspace.series.set_difference_order(2);
        const int rotation = workspace.rotation_index;
        const SeriesState before = SeriesState::take();

        command(number, answer);
        // The queued answer must have been used up. Without this check a command that never opened
        // its prompt would look just like one that was rightly left unchanged.
        QVERIFY(dialogs_.script_finished());
        switch (outcome) {
        case Outcome::unchanged:
            QVERIFY(dialogs_.messages.empty());
            QVERIFY(SeriesState::take() == before);
            break;
        case Outcome::refused:
            QCOMPARE(dialogs_.messages.size(), std::size_t(1));
            QCOMPARE(dialogs_.messages[0].caption, QString(" "));
            QCOMPARE(dialogs_.messages[0].text, message);
            QCOMPARE(dialogs_.messages[0].icon, MessageIcon::exclamation);
            QVERIFY(dialogs_.messages[0].owned);
            QVERIFY(SeriesState::take() == before);
            break;
        case Outcome::changed: {
            QVERIFY(dialogs_.messages.empty());
            QVERIFY(same_values(current_values(), expected));
            const std::vector<double> now = current_values();
            // The statistics must belong to the new values, not the old ones. They are recomputed
            // with the same function and compared as bytes, because a series containing an
            // infinity can yield results that are not numbers, and those would fail an ordinary
            // comparison.
            const SeriesStatistics stats = compute_statistics(now.data(), int(now.size()));
            QVERIFY(std::memcmp(&stats, &workspace.series.statistics(), sizeof stats) == 0);
            QCOMPARE(workspace.view_mode, ViewMode::line_chart);
            QCOMPARE(workspace.series.difference_order(), 2); // none of these touches it
            // The new line chart is drawn over the autocorrelation chart, not on a cleared area.
            QVERIFY(area_image() == with_line_chart(before.image, rotation));
            break;
        }
        }
    }

    // The selected entry (a) and the first entry (b) of the selection list, read from their
    // files, over a current series c that they replace.
    void operations_between_series_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<double>>("a");
        QTest::addColumn<QList<double>>("b");
        QTest::addColumn<bool>("with_series");
        QTest::addColumn<QList<double>>("expected"); // empty: refused

        const QList<double> a{10, 20, 30};
        const QList<double> b{1, 2, 3};
        // The casts turn the command constants into int, as the cells of a row must have exactly
        // the type their column was declared with.
        QTest::newRow("sum") << int(cmd_add_series) << a << b << true << QList<double>{11, 22, 33};
        QTest::newRow("product") << int(cmd_multiply_series) << a << b << true
                                 << QList<double>{10, 40, 90};
        QTest::newRow("difference")
            << int(cmd_subtract_series) << a << b << true << QList<double>{9, 18, 27};
        QTest::newRow("quotient") << int(cmd_divide_series) << a << b << true
                                  << QList<double>{10, 10, 10};
        // With unequal lengths only the common part is combined. Here 5 and 3 values leave 3: 1 +
        // 7, 2 + 8 and 3 + 9; the selected 4 and 5 are dropped.
        QTest::newRow("sum, selected longer")
            << int(cmd_add_series) << QList<double>{1, 2, 3, 4, 5} << QList<double>{7, 8, 9} << true
            << QList<double>{8, 10, 12};
        QTest::newRow("product, first longer")
            << int(cmd_multiply_series) << QList<double>{2, 3} << QList<double>{7, 8, 9} << true
            << QList<double>{14, 24};
        // A single zero among the divisors used refuses the whole operation, even though the first
        // and third quotients could be formed.
        QTest::newRow("quotient by a zero")
            << int(cmd_divide_series) << a << QList<double>{1, 0, 2} << true << QList<double>{};
        // Only the divisors that are needed are checked. The selected series has 2 values, so the
        // 0 in third place is never reached and the result is 4 / 1 and 6 / 2.
        QTest::newRow("quotient, zero beyond m")
            << int(cmd_divide_series) << QList<double>{4, 6} << QList<double>{1, 2, 0} << true
            << QList<double>{4, 3};
        QTest::newRow("append") << int(cmd_append_series) << QList<double>{1, 2}
                                << QList<double>{7, 8, 9} << true << QList<double>{1, 2, 7, 8, 9};
        QTest::newRow("sum in an empty workspace")
            << int(cmd_add_series) << a << b << false << QList<double>{11, 22, 33};
        // The operands are swapped against the other rows: {1, 2, 3} is the selected entry and
        // comes first in the result, before the values of the first entry.
        QTest::newRow("append in an empty workspace")
            << int(cmd_append_series) << b << a << false << QList<double>{1, 2, 3, 10, 20, 30};
    }

    void operations_between_series()
    {
        QFETCH(int, number);
        QFETCH(QList<double>, a);
        QFETCH(QList<double>, b);
        QFETCH(bool, with_series);
        QFETCH(QList<double>, expected);

        // This order fixes the rows of the selection list: B.DAT is 0 and so the first entry,
        // A.DAT is 1 and C.DAT is 2. The values of C.DAT are all positive, because the logarithm
        // below would otherwise be refused.
        make_selection({{"B.DAT", b}, {"A.DAT", a}, {"C.DAT", {5, 1, 4, 2}}}, "C.DAT");
        if (with_series) {
            handle_command(make_command_word(cmd_selection_list, code_selection_change));
            command(cmd_logarithm); // the current series now differs from every file
            workspace.series.set_difference_order(4);
        }
        // Only the selection moves to A.DAT; the current series remains the logarithm of C.DAT. A
        // command that worked on the current series instead of the files would give other values
        // than the expected ones.
        select_quietly(workspace.selection_list, 1); // A.DAT
        const int rotation = workspace.rotation_index;
        const SeriesState before = SeriesState::take();

        command(number);
        // On refusal the old series, its difference order of 4 and the picture must survive,
        // although the command has read both files by then or will have no use for them.
        if (expected.isEmpty()) {
            QCOMPARE(dialogs_.messages.size(), std::size_t(1));
            QCOMPARE(dialogs_.messages[0].caption, QString(" "));
            QCOMPARE(dialogs_.messages[0].text,
                     QString("Nella serie vi sono dei valori nulli! Non è possibile effettuare "
                             "la divisione!"));
            QCOMPARE(dialogs_.messages[0].icon, MessageIcon::exclamation);
            QVERIFY(!dialogs_.messages[0].owned); // this one box has no owner window
            QVERIFY(SeriesState::take() == before);
            return;
        }
        QVERIFY(dialogs_.messages.empty());
        QVERIFY(same_values(current_values(), expected));
        const auto n = std::size_t(expected.size());
        QCOMPARE(workspace.series.autocorrelation().size(), n);
        QCOMPARE(workspace.series.spectrum().size(), n / 2);
        QCOMPARE(workspace.series.wave_indices().size(), n / 2);
        QCOMPARE(workspace.series.difference_order(), 0);
        QCOMPARE(workspace.view_mode, ViewMode::line_chart);
        QVERIFY(area_image() == with_line_chart(before.image, rotation));
    }

    // Steps on the series 0, 10, 19, 23 (differences 10, 9, 4, then -1, -5), each line of the
    // table a sequence; the picture after the last step is checked whole.
    void difference_order_data()
    {
        QTest::addColumn<QList<int>>("steps"); // 0: load the file again
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("label"); // of the last step; empty: it draws over
        QTest::addColumn<QList<double>>("expected");

        const int d = cmd_first_differences;
        QTest::newRow("differences")
            << QList<int>{d} << 1 << "Differenza 1°" << QList<double>{10, 9, 4};
        QTest::newRow("twice") << QList<int>{d, d} << 2 << "Differenza 2°" << QList<double>{-1, -5};
        // Two values are too few for another difference: the third step is refused, and values,
        // order and label stay those of the second.
        QTest::newRow("a third time on two values")
            << QList<int>{d, d, d} << 2 << "Differenza 2°" << QList<double>{-1, -5};
        // The differences 10, 9, 4 are sorted to 4, 9, 10, whose own differences are 5 and 1.
        QTest::newRow("sort in between")
            << QList<int>{d, cmd_sort, d} << 2 << "Differenza 2°" << QList<double>{5, 1};
        QTest::newRow("sine in between")
            << QList<int>{d, cmd_sine, d} << 2 << "Differenza 2°"
            << QList<double>{std::sin(9.0) - std::sin(10.0), std::sin(4.0) - std::sin(9.0)};
        QTest::newRow("load resets")
            << QList<int>{d, 0, d} << 1 << "Differenza 1°" << QList<double>{10, 9, 4};
        // The running sums of 10, 9, 4 are 10, 19, 23. The leading 0 of the original series does
        // not come back, so this undoes the differences only up to the first value, yet the order
        // returns to 0.
        QTest::newRow("cumulation") << QList<int>{d, int(cmd_cumulate)} << 0 << "Valori Cumulati"
                                    << QList<double>{10, 19, 23};
        // Cumulating 0, 10, 19, 23 gives 0, 10, 29, 52, and the differences of that are 10, 19, 23
        // with order 1.
        QTest::newRow("cumulation then differences")
            << QList<int>{int(cmd_cumulate), d} << 1 << "Differenza 1°"
            << QList<double>{10, 19, 23};
        QTest::newRow("sort draws over")
            << QList<int>{d, int(cmd_sort)} << 1 << "" << QList<double>{4, 9, 10};
    }

    void difference_order()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, order);
        QFETCH(QString, label);
        QFETCH(QList<double>, expected);

        load({0, 10, 19, 23});
        QImage before;
        int rotation = 0;
        for (int step : steps) {
            // Both are overwritten on every pass, so after the loop they describe the moment just
            // before the last step. That is what its drawing has to be compared with.
            before = area_image();
            rotation = workspace.rotation_index;
            // Step 0 repeats the load of the selected file, which must bring the order back to 0
            // before the next difference is counted.
            if (step == 0)
                handle_command(make_command_word(cmd_selection_list, code_selection_change));
            else
                command(step);
        }
        QCOMPARE(workspace.series.difference_order(), order);
        QVERIFY(same_values(current_values(), expected));
        // Among the rows only the three differences in a row meet this condition, as it needs
        // three steps with the last two alike.
        if (steps.size() == 3 && steps[2] == steps[1]) {
            QVERIFY(area_image() == before); // refused by its guard: nothing drawn
            return;
        }
        // Differences and cumulation clear the area and write their label before the chart, while
        // the sort draws over the existing picture. The empty label in the table selects between
        // the two.
        const QImage base = label.isEmpty() ? before : cleared_with_label(label.toStdString());
        QVERIFY(area_image() == with_line_chart(base, rotation));
    }

    // The setup names the state before saving: a loaded and differenced series, nine values, a
    // generated series, folder mode or a cleared view. In content a bar separates lines, and a
    // star with a number asks only for that many lines.
    void save_commands_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("number");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("file");    // empty: nothing written
        QTest::addColumn<QString>("content"); // CR LF line ends added
        // The file the replace question names (empty: none asked), and its answer.
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<bool>("yes");

        // PIOGGIA.dat is PIOGGIA.DAT but for letter case: that file is asked about, and
        // replaced under its own name rather than joined by a second one.
        QTest::newRow("series after a load and differences")
            << "load" << int(cmd_save_series) << accepted << "PIOGGIA"
            << "PIOGGIA.DAT"
            << "1.000000|2.000000|-3.500000|0.000000"
            << "PIOGGIA.DAT" << true;
        QTest::newRow("the file kept: the replace question answered no")
            << "load" << int(cmd_save_series) << accepted << "PIOGGIA"
            << ""
            << ""
            << "PIOGGIA.DAT" << false;
        QTest::newRow("autocorrelation over a file of the same name")
            << "nine" << int(cmd_save_autocorrelation) << typed("s") << ""
            << "S.DAT"
            << "*9"
            << "S.DAT" << true;
        // A generated series has no file name of its own, so the prompt proposes nothing.
        QTest::newRow("series after a generator")
            << "generator" << int(cmd_save_series) << typed("uno") << ""
            << "uno.dat"
            << "1.000000|2.000000|3.000000"
            << "" << false;
        QTest::newRow("autocorrelation: n values")
            << "nine" << int(cmd_save_autocorrelation) << typed("ac") << ""
            << "ac.dat"
            << "*9"
            << "" << false;
        // Nine values have 9 / 2 = 4 waves, rounded down, hence four lines.
        QTest::newRow("spectrum: n / 2 values")
            << "nine" << int(cmd_save_spectrum) << typed("sp") << ""
            << "sp.dat"
            << "*4"
            << "" << false;
        QTest::newRow("cancelled") << "load" << int(cmd_save_series) << cancelled << "PIOGGIA"
                                   << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("empty name") << "nine" << int(cmd_save_spectrum) << typed("") << ""
                                    << ""
                                    << ""
                                    << "" << false;
        // In folder mode, and in the row below with a cleared view, the command must stop before
        // asking for a name. No answer is queued, and the test expects no prompt.
        QTest::newRow("folder mode") << "folders" << int(cmd_save_series) << Answer{} << ""
                                     << ""
                                     << ""
                                     << "" << false;
        QTest::newRow("view mode 0") << "cleared" << int(cmd_save_autocorrelation) << Answer{} << ""
                                     << ""
                                     << ""
                                     << "" << false;
    }

    void save_commands()
    {
        QFETCH(QString, setup);
        QFETCH(int, number);
        QFETCH(Answer, answer);
        QFETCH(QString, proposed);
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, replaced);
        QFETCH(bool, yes);

        if (setup == "load" || setup == "folders" || setup == "cleared") {
            load({1, 2, 4, 0.5, 0.5000001}, "PIOGGIA.DAT");
            command(cmd_first_differences);
        } else if (setup == "generator") {
            command(cmd_natural_numbers, typed("3"));
        } else {
            load({1, 2, 3, 4, 5, 6, 7, 8, 9});
        }
        if (setup == "folders")
            command(cmd_folders);
        if (setup == "cleared")
            command(cmd_clear_graph);
        // The generator and other preparing commands may have asked questions of their own. The
        // list is emptied so that the count below covers only the save command.
        dialogs_.prompts.clear();
        // Hidden files are included, so that a temporary file left behind by a save would show up
        // in the comparison as well.
        const QDir::Filters all = QDir::Files | QDir::Hidden;
        const QStringList files_before = QDir(folder_->path()).entryList(all);
        const std::string replaced_before =
            replaced.isEmpty() ? std::string() : read_bytes(path(replaced));
        if (!replaced.isEmpty())
            dialogs_.queue_replace(yes);

        command(number, answer);
        QVERIFY(dialogs_.script_finished());
        // Compares the complete list of questions: exactly one with the existing file's own
        // spelling, or none at all.
        QCOMPARE(dialogs_.replace_questions,
                 replaced.isEmpty() ? std::vector<std::string>{}
                                    : std::vector<std::string>{replaced.toStdString()});
        QVERIFY(dialogs_.messages.empty());
        if (answer.kind == Answer::none) {
            QVERIFY(dialogs_.prompts.empty());
            QCOMPARE(QDir(folder_->path()).entryList(all), files_before);
            return;
        }
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        const char* caption = number == cmd_save_series            ? "Nome della serie di dati"
                              : number == cmd_save_autocorrelation ? "Nome Autocorrelazione"
                                                                   : "Nome dello spettro";
        QCOMPARE(dialogs_.prompts[0].caption, QString(caption));
        QCOMPARE(dialogs_.prompts[0].proposed, proposed);
        // The prompt was answered but nothing may be written: Cancel, an empty name, or a no to
        // the replace question. In the last case the old file must also keep its bytes.
        if (file.isEmpty()) {
            QCOMPARE(QDir(folder_->path()).entryList(all), files_before);
            if (!replaced.isEmpty())
                QCOMPARE(read_bytes(path(replaced)), replaced_before);
            return;
        }
        // Replacing leaves the number of files unchanged, while a new name adds one. This is how a
        // second file differing only in letter case would be found.
        QCOMPARE(QDir(folder_->path()).entryList(all).size(),
                 files_before.size() + (replaced.isEmpty() ? 1 : 0));
        const std::string written = read_bytes(path(file));
        if (content.startsWith('*')) {
            QCOMPARE(std::count(written.begin(), written.end(), '\n'), content.mid(1).toLong());
        } else {
            // Each bar becomes a CR LF and one more follows the last value, so "1|2" would be
            // expected as two complete lines. The comparison is on raw bytes, which also fixes the
            // line ends.
            QCOMPARE(written, content.replace('|', "\r\n").toStdString() + "\r\n");
        }
        QVERIFY(texts(workspace.file_list).contains(file)); // the list was refreshed
    }

    // "&Precisione completa": every series file in the exact form while it is checked, each line
    // reading back to the value saved bit for bit; unchecked, "%f" as before. It is saved on an
    // eighth line of the settings file, after a seventh line for the scales.
    void full_precision_writes_exact_series()
    {
        QAction* option = window_->menu_action(cmd_full_precision);
        QVERIFY(option != nullptr);
        QCOMPARE(option->text(), QStringLiteral("&Precisione completa"));
        QVERIFY(option->isCheckable() && !option->isChecked());
        load({1, 2, 4, 0.5, 0.5000001, 1e-9}, "PIOGGIA.DAT");
        command(cmd_first_differences);
        const std::vector<double> values(workspace.series.values().begin(),
                                         workspace.series.values().end());
        // Saved once with the option off, as the reference for the old format: the difference of
        // about 1e-7 is lost as 0.000000.
        command(cmd_save_series, typed("fisso"));
        QCOMPARE(read_bytes(path("fisso.dat")),
                 std::string("1.000000\r\n2.000000\r\n-3.500000\r\n0.000000\r\n-0.500000\r\n"));

        command(cmd_full_precision);
        QVERIFY(option->isChecked());
        command(cmd_save_series, typed("esatto"));
        const std::string exact = read_bytes(path("esatto.dat"));
        std::vector<double> read;
        // Takes the file apart line by line; the step of 2 skips the CR LF. A last line without
        // its line end fails the check instead of looping on. from_chars does not depend on the
        // locale, so the decimal point is read the same everywhere.
        for (std::size_t at = 0; at < exact.size();) {
            const std::size_t end = exact.find("\r\n", at);
            QVERIFY(end != std::string::npos);
            double value = 0;
            std::from_chars(exact.data() + at, exact.data() + end, value);
            read.push_back(value);
            at = end + 2;
        }
        QCOMPARE(read.size(), std::size_t(5));
        for (std::size_t i = 0; i < read.size(); ++i)
            QCOMPARE(read[i], values[i]);
        // 0.5000001 - 0.5 comes out slightly below 1e-7 in binary, so its exact form ends in e-08,
        // where the fixed form showed only zeros.
        QVERIFY(exact.find("e-08\r\n") != std::string::npos);

        // Switches the option off again and saves, which yields the settings file in its short
        // form with the size checked below. The call is made on the spot, so record holds the
        // bytes before the option is switched on once more.
        const std::string record = [this] {
            command(cmd_full_precision);
            command(cmd_save_options);
            return read_bytes(path("Quilmor.ini"));
        }();
        QCOMPARE(record.size(), settings_record_size);
        command(cmd_full_precision);
        command(cmd_save_options);
        // The eighth line can only be found by its position, so the seventh has to be written even
        // though its switch is off: N for the scales, then S for this option.
        QCOMPARE(read_bytes(path("Quilmor.ini")), record + "\r\nN\r\nS");
        // Opening the window again reads the settings file just written, so the flag and the check
        // mark tested next come from disk.
        open_main_window();
        QCOMPARE(workspace.full_precision_flag, 1);
        QVERIFY(window_->menu_action(cmd_full_precision)->isChecked());
        QCOMPARE(workspace.axes_flag, 0);
    }

    void save_failure_is_reported()
    {
        // The folder in the typed name does not exist, so the write must fail. One message without
        // an icon is expected, and the file list must still show only the loaded file.
        load({1, 2, 3});
        command(cmd_save_series, typed("no such folder/x"));
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].caption, QString(" "));
        QCOMPARE(dialogs_.messages[0].text, QString("Impossibile salvare il file"));
        QCOMPARE(dialogs_.messages[0].icon, MessageIcon::none);
        QCOMPARE(texts(workspace.file_list), QStringList{"S.DAT"});
    }

    // The pairs column is the number of cosine and sine files expected. A request within 1 to 12
    // is cut down to the waves that exist, 10 / 2 = 5 for ten values, whereas 13 is rejected
    // outright and not reduced to 12.
    void wave_files_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("pairs");
        QTest::newRow("2 of 24") << 24 << typed("2") << 2;
        QTest::newRow("the proposed 6") << 24 << accepted << 6;
        QTest::newRow("12 of 24") << 24 << typed("12") << 12;
        QTest::newRow("12 of 10 values: the 5 that exist") << 10 << typed("12") << 5;
        QTest::newRow("13") << 24 << typed("13") << 0;
        QTest::newRow("0") << 24 << typed("0") << 0;
        QTest::newRow("Cancel") << 24 << cancelled << 0;
    }

    void wave_files()
    {
        QFETCH(int, count);
        QFETCH(Answer, answer);
        QFETCH(int, pairs);
        command(cmd_natural_numbers, typed(qPrintable(QString::number(count))));
        dialogs_.prompts.clear();
        const SeriesState before = SeriesState::take();

        command(cmd_save_waves, answer);
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        QCOMPARE(dialogs_.prompts[0].caption, QString("Numero componenti [max 12]"));
        QCOMPARE(dialogs_.prompts[0].proposed, QString("6"));
        QVERIFY(dialogs_.messages.empty());
        QVERIFY(SeriesState::take() == before);
        // Runs to 13, one beyond the maximum, so that a file too many would be found. Both the
        // folder and the displayed list are checked for each name.
        for (int k = 1; k <= 13; ++k) {
            const bool wanted = k <= pairs;
            for (const char* stem : {"cose", "seno"}) {
                const QString name = QString("%1%2.dat").arg(stem).arg(k);
                QCOMPARE(QFile::exists(path(name)), wanted);
                QCOMPARE(texts(workspace.file_list).contains(name), wanted);
                if (wanted) {
                    const std::string text = read_bytes(path(name));
                    // Each wave file holds a line for every value of the series, not for every
                    // wave.
                    QCOMPARE(std::count(text.begin(), text.end(), '\n'), long(count));
                }
            }
        }
        // Line t of wave k holds the cosine or sine of 2 pi k t / 24. Wave 1 starts at 15 and 30
        // degrees, giving cosines 0.965926 and 0.866025 and sines 0.258819 and 0.5; wave 2 starts
        // at 30 and 60 degrees.
        if (count == 24 && pairs >= 2) {
            // For 1 .. 24 the strongest waves are the indices 1, 2, ...: line 1 is cos(2 pi k/24).
            QVERIFY(read_bytes(path("cose1.dat")).starts_with("0.965926\r\n0.866025\r\n"));
            QVERIFY(read_bytes(path("seno1.dat")).starts_with("0.258819\r\n0.500000\r\n"));
            QVERIFY(read_bytes(path("cose2.dat")).starts_with("0.866025\r\n0.500000\r\n"));
        }
    }

    void wave_file_failure_stops_the_export()
    {
        command(cmd_natural_numbers, typed("24"));
        // A folder of that name makes exactly the second sine file fail. Of the four pairs asked
        // for, the first is complete and the third must not be begun; the file list is refreshed
        // all the same, so the files already written appear in it.
        QVERIFY(QDir(folder_->path()).mkdir("seno2.dat")); // cannot be replaced by a file
        command(cmd_save_waves, typed("4"));
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].caption, QString(" "));
        QCOMPARE(dialogs_.messages[0].text, QString("Impossibile salvare il file"));
        QVERIFY(QFile::exists(path("cose1.dat")) && QFile::exists(path("seno1.dat")));
        QVERIFY(!QFile::exists(path("cose3.dat")) && !QFile::exists(path("seno3.dat")));
        QVERIFY(texts(workspace.file_list).contains("cose1.dat"));
    }

    void statistics_listing_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<bool>("selected");
        QTest::newRow("24 values") << 24 << false << true;
        QTest::newRow("24 values, rotated colour") << 24 << true << true;
        QTest::newRow("12 values: the wave table") << 12 << false << true;
        QTest::newRow("11 values: no wave table") << 11 << false << true;
        QTest::newRow("no selected entry: only cleared") << 24 << false << false;
    }

    // The listing's texts at the places computed from the measured line height.
    void statistics_listing()
    {
        QFETCH(int, count);
        QFETCH(bool, rotate);
        QFETCH(bool, selected);
        QList<double> values;
        for (int i = 1; i <= count; ++i)
            values << i;
        load(values, "SERIE.DAT");
        // Row -1 clears the selection. The series stays loaded, yet the listing has no file name
        // to show and the command is expected only to clear the area.
        if (!selected)
            select_quietly(workspace.selection_list, -1);
        // Changed only after the load, so it affects the listing and not the chart drawn by load.
        // The rotation index is read after that chart for the same reason.
        workspace.rotate_colours_flag = rotate ? 1 : 0;
        int rotation = workspace.rotation_index;

        QImage expected = cleared_with_label("");
        QImageSurface surface(expected);
        const int h = workspace.line_height;
        const SeriesStatistics& s = workspace.series.statistics();
        // With rotation on, one palette step is taken for the whole listing. The call moves the
        // local rotation, which is later compared with the workspace's own index. The image is
        // already cleared at this point, since the choice of colour looks at the surface.
        const Colour colour = rotate ? palette[std::size_t(next_palette_index(surface, rotation))]
                                     : workspace.text_colour;
        if (selected) {
            draw_text(surface, 1, 2, "Serie: SERIE.DAT", colour);
            const char* labels[] = {"min", "max", "med", "var", "sqm", "c.v."};
            const double numbers[] = {s.minimum, s.maximum, s.mean, s.variance, s.std_dev, s.range};
            // Row r starts at r times the line height plus 2, under the title. All but the first
            // number carry an extra leading blank, which must be reproduced for the pictures to
            // match pixel by pixel.
            for (int r = 1; r <= 6; ++r) {
                draw_text(surface, 2, r * h + 2, labels[r - 1], colour);
                draw_text(surface, 138, r * h + 2,
                          c_format(r == 1 ? "%18.5f" : " %18.5f", numbers[r - 1]), colour, true);
            }
            // The table lists six waves and a series has half as many waves as values, so 12
            // values are the least that can fill it. With 11 there are only 5 and the table is
            // left out.
            if (count >= 12) {
                // Starts two lines below the last statistic, less a third of a line in whole
                // pixels: a line height of 16 gives 96 + 2 + 32 - 5 = 125.
                int y = 6 * h + 2 + 2 * h - h / 3;
                draw_text(surface, 10, y, "Onde", colour);
                draw_text(surface, 100, y, "Indice", colour);
                draw_text(surface, 200, y, "Frequenza", colour);
                draw_text(surface, 320, y, "Periodo", colour);
                // Eight times the arc tangent of 1 is 2 pi, so omega is the angular frequency of
                // wave 1. The period printed below, 2 pi / (w * omega), equals count / w: wave 2
                // of 24 values has period 12.
                const double omega = 8 * std::atan(1.0) / count;
                for (int k = 1; k <= 6; ++k) {
                    y += h;
                    // The strongest waves stand at the end of wave_indices, so it is read
                    // backwards. For 24 values the elements 11 down to 6 are used and hold 1 to 6;
                    // for 12 values the last one read is element 0.
                    const int w = workspace.series.wave_indices()[std::size_t(count / 2 - k)];
                    if (count == 24)
                        QCOMPARE(w, k);
                    draw_text(surface, 27, y, c_format("(%i°)", k), colour, true);
                    draw_text(surface, 125, y, c_format("%i", w), colour, true);
                    draw_text(surface, 250, y, c_format("%10.5f", w * omega), colour, true);
                    draw_text(surface, 360, y, c_format("%10.4f", 8 * std::atan(1.0) / (w * omega)),
                              colour, true);
                }
            }
        }
        command(cmd_statistics_listing);
        QVERIFY(area_image() == expected);
        QCOMPARE(workspace.view_mode, ViewMode::line_chart);
        QCOMPARE(workspace.rotation_index, rotation);
        // The variance of 1 to n is n (n + 1) / 12, which is 24 * 25 / 12 = 50 here, a check by
        // hand of the numbers used on both sides of the picture comparison.
        if (count == 24)
            QCOMPARE(c_format("%18.5f", s.variance), std::string("          50.00000"));

        // The next repaint brings the chart of the view back in the listing's place, drawn in
        // the colour settings.
        workspace.rotate_colours_flag = 0;
        // The expected picture is drawn with rotation switched off, and the flag is restored
        // before the repaint. The repaint thus runs under the row's own setting and must still use
        // the fixed colours.
        const QImage repainted = with_line_chart(cleared_with_label(""), workspace.rotation_index);
        workspace.rotate_colours_flag = rotate ? 1 : 0;
        redraw_graph_area();
        QVERIFY(area_image() == repainted);
    }

    // The palette index does not follow from the command number, and the same colour word can mean
    // different entries: rosso is 11 for the line but 3 for the background. Each row therefore
    // states its index.
    void colour_commands_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("index");
        QTest::newRow("Linea rosso") << 2003 << 11;
        QTest::newRow("Linea viola") << 2009 << 13;
        QTest::newRow("Sfondo rosso") << 2023 << 3;
        QTest::newRow("Sfondo giallo") << 2028 << 6;
        QTest::newRow("Sfondo bianco") << 2022 << 15;
        QTest::newRow("Testo blu") << 2035 << 9;
        QTest::newRow("Testo celeste") << 2036 << 12;
    }

    void colour_commands()
    {
        QFETCH(int, number);
        QFETCH(int, index);
        load({1, 3, 2});
        const QImage chart = area_image();
        const Workspace& w = workspace;
        const Colour line = w.line_colour, text = w.text_colour, background = w.background_colour;
        command(number);
        const Colour chosen = palette[std::size_t(index)];
        // The number tells which colour is meant: below 2010 the line, 2020 to 2029 the
        // background, above 2030 the text. The other two must keep the values copied before the
        // command.
        QCOMPARE(w.line_colour, number < 2010 ? chosen : line);
        QCOMPARE(w.background_colour, number / 10 == 202 ? chosen : background);
        QCOMPARE(w.text_colour, number > 2030 ? chosen : text);
        QCOMPARE(w.view_mode, ViewMode::line_chart);
        // Line and text colours wait for the next drawing and leave the present picture alone; a
        // new background clears the area immediately.
        if (number / 10 == 202) // cleared at once in the new colour, not drawn again
            QVERIFY(area_image() == cleared_with_label(""));
        else
            QVERIFY(area_image() == chart);
    }

    void space_takes_the_next_palette_colour()
    {
        workspace.rotation_index = 6; // 7 is the silver of the area's pixel (1, 1): skipped
        // Sent with the key code, not the menu code that command uses. The rotation index moves
        // along with the text colour, so the next rotation goes on from 8.
        handle_command(make_command_word(cmd_next_text_colour, code_key));
        QCOMPARE(workspace.text_colour, palette[8]);
        QCOMPARE(workspace.rotation_index, 8);
    }

    // The byte is the position of the switch's letter in the settings record. With two characters
    // for each of three colours and CR LF after every field, the letters fall on 12, 15 and 18.
    void switches_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("record_byte"); // -1: not saved
        QTest::newRow("Ruota colori") << int(cmd_rotate_colours) << 12;
        QTest::newRow("Trend") << int(cmd_trend) << 15;
        QTest::newRow("Intercetta") << int(cmd_intercept) << 18;
        QTest::newRow("Griglia") << int(cmd_grid) << -1;
        QTest::newRow("Confronto") << int(cmd_comparison) << -1;
    }

    void switches()
    {
        QFETCH(int, number);
        QFETCH(int, record_byte);
        // Reads the flag afresh on each call, so one loop can serve all five switches. Comparison
        // is the default case; a new row in the table needs its own case here.
        const auto flag = [number] {
            switch (number) {
            case cmd_rotate_colours:
                return workspace.rotate_colours_flag;
            case cmd_trend:
                return workspace.trend_flag;
            case cmd_intercept:
                return workspace.intercept_flag;
            case cmd_grid:
                return workspace.grid_flag;
            default:
                return workspace.comparison_flag;
            }
        };
        load({1, 3, 2});
        const bool start = flag() != 0;
        // Two passes, to the opposite state and back, so both directions are tested whichever
        // state the switch starts in.
        for (bool now : {!start, start}) {
            const QImage chart = area_image();
            command(number);
            QCOMPARE(flag() != 0, now);
            QCOMPARE(window_->menu_action(number)->isChecked(), now);
            // The record in memory follows the switch at once, without waiting for the options to
            // be saved.
            if (record_byte >= 0)
                QCOMPARE(workspace.settings_record[std::size_t(record_byte)], now ? 'S' : 'N');
            if (number == cmd_grid) {
                // Cleared at once with the new setting: grey hatch lines on multiples of 8.
                QVERIFY(area_image() == cleared_with_label(""));
                // The point (8, 3) lies on a vertical hatch line but not on a horizontal one, as 3
                // is no multiple of 8. The mask drops the alpha byte, so only the colour is
                // compared.
                QCOMPARE(workspace.graph_area->image().pixel(8, 3) & 0xFFFFFFu,
                         to_qrgb(now ? grid_colour : workspace.background_colour) & 0xFFFFFFu);
            } else {
                QVERIFY(area_image() == chart);
            }
        }
        QCOMPARE(workspace.view_mode, ViewMode::line_chart);
    }

    // A period is valid from 1 to n - 1; anything else leaves the old 12 without a message.
    // Without a series n is 0, so no answer can be valid, though the prompt still appears.
    void radial_period_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("period");
        QTest::newRow("1") << 10 << typed("1") << 1;
        QTest::newRow("9 = n - 1") << 10 << typed("9") << 9;
        QTest::newRow("5 and text after it") << 10 << typed("5 giorni") << 5;
        QTest::newRow("10 = n") << 10 << typed("10") << 12;
        QTest::newRow("0") << 10 << typed("0") << 12;
        QTest::newRow("abc") << 10 << typed("abc") << 12;
        QTest::newRow("Cancel") << 10 << cancelled << 12;
        QTest::newRow("no current series") << 0 << typed("5") << 12;
    }

    void radial_period()
    {
        QFETCH(int, count);
        QFETCH(Answer, answer);
        QFETCH(int, period);
        if (count > 0)
            command(cmd_natural_numbers, typed(qPrintable(QString::number(count))));
        // The generator that makes the series asks a question too, which must not be counted
        // below.
        dialogs_.prompts.clear();
        const QImage before = area_image();
        command(cmd_radial_period, answer);
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        QCOMPARE(dialogs_.prompts[0].caption, QString("Lunghezza periodo"));
        QCOMPARE(dialogs_.prompts[0].proposed, QString("12"));
        QCOMPARE(workspace.radial_period, period);
        QVERIFY(dialogs_.messages.empty());
        QVERIFY(area_image() == before);
    }

    // Changes three colours and two switches, saves, and opens the window again to read them back.
    // The grid is switched on but does not belong to the saved options, so it must be off after
    // the restart.
    void saved_options_come_back_at_the_next_start()
    {
        command(2025); // Sfondo blu: navy
        command(2008); // Linea giallo
        command(2032); // Testo bianco
        command(cmd_trend);
        command(cmd_grid); // not saved
        command(cmd_save_options);
        QVERIFY(dialogs_.messages.empty());
        // The background index 1 fills a field of two bytes, the second being a zero byte. The
        // string is therefore built with its length of 19, as a plain C string would end after the
        // first character.
        const char expected[] = "1\0\r\n14\r\n15\r\nS\r\nN\r\nS";
        QCOMPARE(read_bytes(path("Quilmor.ini")), std::string(expected, 19));

        open_window();
        QCOMPARE(workspace.background_colour, palette[1]);
        QCOMPARE(workspace.line_colour, palette[14]);
        QCOMPARE(workspace.text_colour, palette[15]);
        QCOMPARE(int(workspace.rotate_colours_flag), 1);
        QCOMPARE(int(workspace.trend_flag), 0);
        QCOMPARE(int(workspace.intercept_flag), 1);
        QCOMPARE(int(workspace.grid_flag), 0);
        QVERIFY(!window_->menu_action(cmd_trend)->isChecked());
        QVERIFY(window_->menu_action(cmd_rotate_colours)->isChecked());
        QVERIFY(!window_->menu_action(cmd_grid)->isChecked());
        // Saving again unchanged writes the same bytes.
        command(cmd_save_options);
        QCOMPARE(read_bytes(path("Quilmor.ini")), std::string(expected, 19));
    }

    void settings_that_cannot_be_written_stay_in_force()
    {
        const std::string old = read_bytes(path("Quilmor.ini"));
        // Points the settings at a folder that does not exist, so that saving fails. The choices
        // must still hold in memory, the earlier settings file must keep its bytes, and the
        // missing folder must not be created.
        workspace.settings_path = QFile::encodeName(path("gone/Quilmor.ini")).toStdString();
        command(2023);
        command(cmd_intercept);
        command(cmd_save_options);
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].caption, QString("Quilmor"));
        QVERIFY(dialogs_.messages[0].text.contains("Quilmor.ini"));
        QCOMPARE(workspace.background_colour, palette[3]);
        QCOMPARE(int(workspace.intercept_flag), 0);
        QCOMPARE(read_bytes(path("Quilmor.ini")), old);
        QVERIFY(!QFile::exists(path("gone")));
    }

    // With comparison on the second load draws over the first line; with rotate colours on as
    // well, in the next palette colours.
    void comparison_overlays_loads_data()
    {
        QTest::addColumn<bool>("comparison");
        QTest::newRow("comparison on") << true;
        QTest::newRow("comparison off") << false;
    }

    void comparison_overlays_loads()
    {
        QFETCH(bool, comparison);
        if (comparison)
            command(cmd_comparison);
        // The test relies on rotation being on from the start: it is what moves the rotation index
        // between the two loads, which is checked further down.
        QVERIFY(workspace.rotate_colours_flag != 0);
        make_selection({{"A.DAT", {1, 5, 2, 4}}, {"B.DAT", {3, 3, 9, 0, 6}}}, "A.DAT");
        handle_command(make_command_word(cmd_selection_list, code_selection_change));
        // Picture and index after the first load are kept, because the second chart is expected
        // either on top of this picture or on a cleared area, in both cases starting from this
        // index.
        const QImage first = area_image();
        const int rotation = workspace.rotation_index;
        select_quietly(workspace.selection_list, 1);
        handle_command(make_command_word(cmd_selection_list, code_selection_change));
        QCOMPARE(workspace.series.size(), 5);
        QVERIFY(workspace.rotation_index != rotation); // the second line took the next colours
        QVERIFY(area_image() ==
                with_line_chart(comparison ? first : cleared_with_label(""), rotation));
    }
};

// Supplies main with the application object the window needs. The class with Q_OBJECT is declared
// in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestTransformCommands)
#include "test_transform_commands.moc"
