// Tests of the commands of "&Filtri" on the real main window with scripted dialogs: the moving
// average and the HP filter as transformations of the current series, and the seasonal
// decomposition's questions, files and kept keys.
#include "commands/command_dispatch.h"
#include "commands/result_commands.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "files/series_file.h"
#include "transform/hp_filter.h"
#include "view/browser.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include <cmath>

using namespace quilmor;

namespace {

// Returns a copy, not the span itself: the commands under test replace the current series, and a
// `before` taken from it must outlive that change to be compared afterwards.
std::vector<double> current_values()
{
    const std::span<const double> values = workspace.series.values();
    return {values.begin(), values.end()};
}

// 48 monthly values: a trend, a yearly pattern and a little irregularity.
QList<double> monthly_series()
{
    // The values are fixed, so each run sees the same data: the irregular part cycles through 0,
    // 0.6, 1.2, 0.3 and 0.9 as (t * 7) % 5 runs 0, 2, 4, 1, 3. At t = 3 the value is 100 + 1.5 + 8
    // + 0.3 = 109.8. The 48 values hold four whole years, enough for the decomposition at period
    // 12.
    QList<double> y;
    for (int t = 0; t < 48; ++t)
        y << 100 + 0.5 * t + 8 * std::sin(2 * M_PI * (t % 12) / 12.0) + ((t * 7) % 5) * 0.3;
    return y;
}

const QString too_short_window =
    QString::fromUtf8("La serie è troppo corta per una media mobile di questa ampiezza!");

} // namespace

// Tests here share one pattern: load() makes a file the current series, command() scripts the
// answers and runs a menu command, and the checks then read the workspace, the dialogs recorded in
// dialogs_ and the files in the test folder. The filters replace the current series, so their
// results are read with current_values(); the decomposition leaves it alone, so its results are
// read back from files with read_series().
class TestFilterCommands : public QObject, protected WindowFixture {
    Q_OBJECT

  private:
    // Goes through a real file and the selection list, because select_series() can then load the
    // same values again after a filter has replaced them. The default name S.DAT also decides the
    // output names of a decomposition: S_TREND.DAT, S_STAG.DAT and S_RES.DAT.
    void load(const QList<double>& values, const QString& name = "S.DAT")
    {
        std::string text;
        // Seventeen significant digits bring every finite double back unchanged from its text, so
        // later comparisons with the list passed in are not blurred by the file. A NaN is written
        // as a nan line, which is how a test supplies missing values.
        for (double v : values)
            text += c_format("%.17g\n", v);
        write_bytes(path(name), text);
        refresh_file_list();
        add_to_selection({name});
        select_series(name);
        QCOMPARE(workspace.series.size(), int(values.size()));
    }

    // Queues the whole script before the command starts, since the questions are asked while
    // handle_command() runs. The answers must stand in the order of the questions; the text
    // "<cancel>" stands for pressing Cancel at that question.
    void command(int number, const QStringList& answers)
    {
        for (const QString& answer : answers) {
            if (answer == "<cancel>")
                dialogs_.queue_prompt_cancel();
            else
                dialogs_.queue_prompt_accept(answer);
        }
        handle_command(make_command_word(number, code_menu));
    }

    std::vector<double> read_series(const QString& name)
    {
        const SeriesFileContents c =
            load_series_file(QFile::encodeName(path(name)).toStdString(), nullptr);
        return c.values;
    }

  private slots:
    void initTestCase() { start_fixture(); }
    // QtTest calls this before each test function and again before each data row, so the rows do
    // not build on one another's window.
    void init()
    {
        enter_test_folder();
        open_main_window();
    }
    void cleanup() { close_fixture(); }

    // "&Filtri" follows "O&perazioni tra serie" in "&Trasformazioni", with its four items.
    void filters_menu()
    {
        QMenu* transformations = nullptr;
        for (QAction* a : workspace.main_menu->actions())
            if (a->text() == "&Trasformazioni")
                transformations = a->menu();
        QVERIFY(transformations != nullptr);
        const QList<QAction*> actions = transformations->actions();
        // Stays -1 when the submenu is not found. The check below asks for more than 0, not just 0
        // or more, because the entry at filters - 1 is read next.
        qsizetype filters = -1;
        for (qsizetype i = 0; i < actions.size(); ++i)
            if (actions[i]->text() == "&Filtri")
                filters = i;
        QVERIFY(filters > 0);
        QCOMPARE(actions[filters - 1]->text(), QString("O&perazioni tra serie"));
        QStringList items;
        for (QAction* a : actions[filters]->menu()->actions())
            items << a->text();
        QCOMPARE(items, QStringList({"Media &mobile...", "Filtro HP: &trend...",
                                     "Filtro HP: &ciclo...", "&Scomposizione stagionale..."}));
    }

    // Each filter asks one question and makes its result the current series, recomputed and
    // drawn; a refused answer shows its warning and changes nothing; Cancel changes nothing.
    void filters_of_the_current_series_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<double>>("expected"); // empty: unchanged
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("proposed");
        const QList<double> five = {1, 2, 4, 8, 16};
        // Only full windows give a value, so a width of 3 shortens five values to three: (1 + 2 +
        // 4) / 3, (2 + 4 + 8) / 3 and (4 + 8 + 16) / 3.
        QTest::newRow("average of 3")
            << int(cmd_moving_average) << five << "3" << QList<double>{7.0 / 3, 14.0 / 3, 28.0 / 3}
            << QString() << "Ampiezza"
            << "12";
        // An even width is centred by giving the two outer values half weight, so it spans one
        // value more than its width: (1 + 2 * 2 + 4) / 4 = 2.25, then 18 / 4 = 4.5 and 36 / 4 = 9.
        QTest::newRow("average of 2") << int(cmd_moving_average) << five << "2"
                                      << QList<double>{2.25, 4.5, 9} << QString() << "Ampiezza"
                                      << "12";
        QTest::newRow("average too wide") << int(cmd_moving_average) << five << "6"
                                          << QList<double>{} << too_short_window << "Ampiezza"
                                          << "12";
        QTest::newRow("average of 0") << int(cmd_moving_average) << five << "0" << QList<double>{}
                                      << "L'ampiezza deve essere un numero intero positivo!"
                                      << "Ampiezza"
                                      << "12";
        QTest::newRow("average, Cancel") << int(cmd_moving_average) << five << "<cancel>"
                                         << QList<double>{} << QString() << "Ampiezza"
                                         << "12";
        // A straight line is its own HP trend, and its cycle is nothing.
        QTest::newRow("HP trend of a line")
            << int(cmd_hp_trend) << QList<double>{1, 3, 5, 7, 9} << "1600"
            << QList<double>{1, 3, 5, 7, 9} << QString() << "Lambda"
            << "1600";
        // The HP penalty falls on second differences, which are zero along a line, so the result
        // does not depend on lambda. The answer 100 differs from the proposed 1600 to show that
        // the default is offered whatever is typed.
        QTest::newRow("HP cycle of a line")
            << int(cmd_hp_cycle) << QList<double>{1, 3, 5, 7, 9} << "100"
            << QList<double>{0, 0, 0, 0, 0} << QString() << "Lambda"
            << "1600";
        QTest::newRow("HP lambda -1") << int(cmd_hp_cycle) << five << "-1" << QList<double>{}
                                      << "Lambda deve essere un numero non negativo!"
                                      << "Lambda"
                                      << "1600";
        // Two values have no second difference to penalise, hence the minimum of three.
        QTest::newRow("HP of 2 values")
            << int(cmd_hp_trend) << QList<double>{1, 2} << "1600" << QList<double>{}
            << QString::fromUtf8(
                   "La serie è troppo corta per il filtro HP: servono almeno 3 valori!")
            << "Lambda"
            << "1600";
    }
    void filters_of_the_current_series()
    {
        QFETCH(int, number);
        QFETCH(QList<double>, values);
        QFETCH(QString, answer);
        QFETCH(QList<double>, expected);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, proposed);
        load(values);
        // Starts from a view other than the line chart, so that the switch to it after a
        // successful filter, and the absence of a switch after a refusal, can both be seen.
        handle_command(make_command_word(cmd_autocorrelation, code_menu));
        QCOMPARE(workspace.view_mode, ViewMode::autocorrelation);
        const std::vector<double> before = current_values();
        command(number, {answer});
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        QCOMPARE(dialogs_.prompts[0].caption, caption);
        QCOMPARE(dialogs_.prompts[0].proposed, proposed);
        if (message.isEmpty()) {
            QVERIFY(dialogs_.messages.empty());
        } else {
            QCOMPARE(dialogs_.messages.size(), std::size_t(1));
            QCOMPARE(dialogs_.messages[0].caption, QString(" "));
            QCOMPARE(dialogs_.messages[0].text, message);
        }
        // An empty list marks a refused or cancelled row: values and view must both be as they
        // were before the command.
        if (expected.isEmpty()) {
            QCOMPARE(current_values(), before);
            QCOMPARE(workspace.view_mode, ViewMode::autocorrelation);
            return;
        }
        const std::vector<double> got = current_values();
        QCOMPARE(got.size(), std::size_t(expected.size()));
        // The mean is worked out again from the new values, to show that the statistics were
        // recomputed and not left over from the loaded series.
        double mean = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // An absolute tolerance is needed because the cycle of a line is expected to be 0,
            // where the relative comparison QCOMPARE makes for doubles would reject the smallest
            // rounding error.
            QVERIFY(std::fabs(got[i] - expected[qsizetype(i)]) < 1e-12);
            mean += got[i] / double(got.size());
        }
        QCOMPARE(workspace.view_mode, ViewMode::line_chart);
        QVERIFY(std::fabs(workspace.series.statistics().mean - mean) < 1e-12);
        // The autocorrelation has one entry per value, so after an average of 3 over five values a
        // stale one would still have five entries instead of three.
        QCOMPARE(workspace.series.autocorrelation().size(), got.size());
    }

    // The trend and the cycle of the same series add up to it.
    void hp_trend_and_cycle_add_up()
    {
        const QList<double> y = monthly_series();
        load(y);
        command(cmd_hp_trend, {"1600"});
        const std::vector<double> trend = current_values();
        // The trend has become the current series, so the file is loaded again; otherwise the
        // second command would take the cycle of the trend.
        select_series("S.DAT");
        command(cmd_hp_cycle, {"1600"});
        const std::vector<double> cycle = current_values();
        QCOMPARE(trend.size(), std::size_t(y.size()));
        for (std::size_t i = 0; i < trend.size(); ++i)
            QCOMPARE(trend[i] + cycle[i], y[qsizetype(i)]);
    }

    // Both methods write the three files, which add up to the series and join the selection
    // list, with the keys kept for print; the current series stays as it was.
    void decomposition_writes_three_files_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("method");
        QTest::newRow("STL, periodic") << QStringList{"12", "S", "P"} << "STL";
        // The lower-case s checks that the method letter is accepted in either case.
        QTest::newRow("STL, window 7") << QStringList{"12", "s", "7"} << "STL";
        QTest::newRow("classical") << QStringList{"12", "C"} << "classical";
    }
    void decomposition_writes_three_files()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, method);
        const QList<double> y = monthly_series();
        load(y, "VENDITE.DAT");
        const std::vector<double> before = current_values();
        const ViewMode view = workspace.view_mode;
        command(cmd_decomposition, answers);
        QVERIFY(dialogs_.messages.empty());
        QVERIFY(dialogs_.script_finished());
        QCOMPARE(dialogs_.prompts[0].caption, QString("Periodo"));
        QCOMPARE(dialogs_.prompts[0].proposed, QString("12"));
        QCOMPARE(dialogs_.prompts[1].caption, QString("Metodo (C = classica, S = STL)"));
        QCOMPARE(dialogs_.prompts[1].proposed, QString("S"));
        // The seasonal window is asked for STL only; the classical script has two answers and no
        // third prompt to look at.
        if (method == "STL") {
            QCOMPARE(dialogs_.prompts[2].caption, QString("Finestra stagionale (P = periodica)"));
            QCOMPARE(dialogs_.prompts[2].proposed, QString("P"));
        }
        QCOMPARE(current_values(), before);
        QCOMPARE(workspace.view_mode, view);
        QCOMPARE(texts(workspace.selection_list),
                 QStringList(
                     {"VENDITE.DAT", "VENDITE_TREND.DAT", "VENDITE_STAG.DAT", "VENDITE_RES.DAT"}));
        QCOMPARE(workspace.selection_list->currentRow(), 0);

        const std::vector<double> trend = read_series("VENDITE_TREND.DAT");
        const std::vector<double> seasonal = read_series("VENDITE_STAG.DAT");
        const std::vector<double> remainder = read_series("VENDITE_RES.DAT");
        QCOMPARE(trend.size(), std::size_t(48));
        QCOMPARE(seasonal.size(), std::size_t(48));
        QCOMPARE(remainder.size(), std::size_t(48));
        for (std::size_t t = 0; t < 48; ++t) {
            // A centred average of width 12 needs six values on each side, so the classical trend
            // is missing for t = 0 to 5 and 42 to 47, and the remainder with it. The seasonal
            // component is not tested for nan, as it has values throughout. STL reaches both ends.
            const bool end = method == "classical" && (t < 6 || t >= 42);
            QCOMPARE(std::isnan(trend[t]), end);
            QCOMPARE(std::isnan(remainder[t]), end);
            // Three roundings of 5e-7 can add up to 1.5e-6; the bound leaves a little over that
            // for floating-point error.
            if (!end) // each file's "%f" rounds by at most 5e-7
                QVERIFY(std::fabs(trend[t] + seasonal[t] + remainder[t] - y[qsizetype(t)]) <
                        1.6e-6);
        }
        // For STL the prefix is empty and matches any content, so this line tests the classical
        // file alone.
        QVERIFY(read_bytes(QFile::encodeName(path("VENDITE_TREND.DAT")).toStdString())
                    .starts_with(method == "classical" ? "nan\r\n" : ""));

        const ResultKeys* keys = kept_result_keys("decomposition");
        QVERIFY(keys != nullptr);
        // The period and the method come first, followed by three keys for each of the 48 times:
        // 146 in all.
        QCOMPARE(keys->size(), std::size_t(2 + 3 * 48));
        QCOMPARE((*keys)[0].value, 12.0);
        QCOMPARE(QString::fromStdString((*keys)[1].text), method);
        // Each group of three opens with the trend, so time 20 is at 2 + 3 * 20 = 62. That time
        // lies inside 6 to 41 and has a trend under both methods. The tolerance is the rounding of
        // the value read from the file.
        QVERIFY(std::fabs((*keys)[2 + 3 * 20].value - trend[20]) <= 5e-7);
    }

    // Answers that cannot be taken are refused with their warning, Cancel at any question ends
    // the command silently; neither writes a file.
    void decomposition_refusals_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("message");
        QTest::newRow("period 1") << QStringList{"1"}
                                  << "Il periodo deve essere un numero intero maggiore di 1!";
        // Two periods of 25 would need 50 values; 24 is the longest period that 48 values allow.
        QTest::newRow("period 25 of 48")
            << QStringList{"25"}
            << QString::fromUtf8("La serie è troppo corta: servono almeno due periodi completi!");
        QTest::newRow("method X") << QStringList{"12", "X"}
                                  << "Metodo sconosciuto: rispondere C (classica) o S (STL)!";
        // 8 is above the minimum of 7 and fails only for being even.
        QTest::newRow("window 8") << QStringList{"12", "S", "8"}
                                  << "La finestra stagionale deve essere un numero intero "
                                     "dispari non minore di 7, oppure P!";
        QTest::newRow("Cancel the period") << QStringList{"<cancel>"} << QString();
        QTest::newRow("Cancel the method") << QStringList{"12", "<cancel>"} << QString();
        QTest::newRow("Cancel the window") << QStringList{"12", "S", "<cancel>"} << QString();
    }
    void decomposition_refusals()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, message);
        load(monthly_series());
        // Keys kept by an earlier decomposition would make the final nullptr check fail, so they
        // are dropped first.
        forget_result_keys("decomposition");
        command(cmd_decomposition, answers);
        // As many prompts as answers means that the command stops at the answer it refuses: a
        // period of 25 is turned down before the method is asked.
        QCOMPARE(dialogs_.prompts.size(), std::size_t(answers.size()));
        if (message.isEmpty()) {
            QVERIFY(dialogs_.messages.empty());
        } else {
            QCOMPARE(dialogs_.messages.size(), std::size_t(1));
            QCOMPARE(dialogs_.messages[0].caption, QString(" "));
            QCOMPARE(dialogs_.messages[0].text, message);
        }
        // The pattern needs the underscore, so it catches any component file but not the loaded
        // S.DAT.
        QCOMPARE(QDir(folder_->path()).entryList({"S_*"}), QStringList());
        QCOMPARE(workspace.selection_list->count(), 1);
        QVERIFY(kept_result_keys("decomposition") == nullptr);
    }

    // An existing file is replaced only after its question; a no leaves every file as it was and
    // writes none of the three, and a write that fails writes none either.
    void decomposition_replaces_all_or_none()
    {
        load(monthly_series());
        // Only one of the three names exists beforehand, so exactly one question is expected, and
        // the missing trend and remainder afterwards show that the no covers the whole set.
        write_bytes(path("S_STAG.DAT"), "1\r\n");
        dialogs_.queue_replace(false);
        command(cmd_decomposition, {"12", "C"});
        QCOMPARE(dialogs_.replace_questions, std::vector<std::string>{"S_STAG.DAT"});
        QCOMPARE(read_bytes(QFile::encodeName(path("S_STAG.DAT")).toStdString()),
                 std::string("1\r\n"));
        QVERIFY(!QFileInfo::exists(path("S_TREND.DAT")));
        QVERIFY(!QFileInfo::exists(path("S_RES.DAT")));
        QVERIFY(dialogs_.messages.empty());

        dialogs_.queue_replace(true);
        command(cmd_decomposition, {"12", "C"});
        QCOMPARE(read_series("S_STAG.DAT").size(), std::size_t(48));
        QVERIFY(QFileInfo::exists(path("S_TREND.DAT")) && QFileInfo::exists(path("S_RES.DAT")));

        // A folder in the remainder's place cannot be replaced: nothing changes.
        QFile::remove(path("S_TREND.DAT"));
        // The file written by the previous run must go before a folder can take its name. The
        // trend file was removed too, so that finding it later would prove a partial write.
        QFile::remove(path("S_RES.DAT"));
        QVERIFY(QDir(folder_->path()).mkdir("S_RES.DAT"));
        // These are the classical values, while the failing run uses STL, so a seasonal file
        // replaced before the failure would show up as changed bytes.
        const std::string seasonal =
            read_bytes(QFile::encodeName(path("S_STAG.DAT")).toStdString());
        // Both S_STAG.DAT and S_RES.DAT are now taken, so the yes is set once here instead of
        // being queued for a single question.
        dialogs_.replace_answer = true;
        command(cmd_decomposition, {"12", "S", "P"});
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].text, QString("Impossibile salvare il file"));
        QVERIFY(!QFileInfo::exists(path("S_TREND.DAT")));
        QCOMPARE(read_bytes(QFile::encodeName(path("S_STAG.DAT")).toStdString()), seasonal);
    }

    // Missing values (nan lines) are weighted zero: the trend and the seasonal component are
    // estimated there, the remainder is nan there.
    void decomposition_with_missing_values()
    {
        QList<double> y = monthly_series();
        // The two gaps fall in different months of the yearly pattern, 5 and 30 % 12 = 6, so each
        // month still has values from the other years.
        y[5] = std::nan("");
        y[30] = std::nan("");
        load(y);
        command(cmd_decomposition, {"12", "S", "P"});
        QVERIFY(dialogs_.messages.empty());
        const std::vector<double> trend = read_series("S_TREND.DAT");
        const std::vector<double> seasonal = read_series("S_STAG.DAT");
        const std::vector<double> remainder = read_series("S_RES.DAT");
        for (std::size_t t = 0; t < 48; ++t) {
            QVERIFY(std::isfinite(trend[t]) && std::isfinite(seasonal[t]));
            // Checks both directions: nan at the two gaps and a number at every other time.
            QCOMPARE(std::isnan(remainder[t]), t == 5 || t == 30);
        }
    }
};

// Supplies main() with the application object that widgets need. The moc include has to follow the
// class, because a Q_OBJECT class defined in a source file gets its meta-object code from there.
QTEST_MAIN(TestFilterCommands)
#include "test_filter_commands.moc"
