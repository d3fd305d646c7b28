// Tests of the import on the real main window with scripted dialogs (command 1009, the replace
// question, bad files), of files opened from the command line and dropped on the window, and of
// Qt's Italian translation.
#include "commands/import_commands.h"
#include "dialogs/import_dialog.h"
#include "files/series_file.h"
#include "program/application.h"
#include "view/graph_area.h"
#include "view/status_label.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

using namespace quilmor;

namespace {

// The selection list's entries in order, with "*" before the selected one.
QStringList selection()
{
    // The entry order is kept and the "*" comes from comparing each index with selected_entry(),
    // so one comparison checks names, order and current entry together: "*A.DAT", "B.DAT" means
    // two entries with the first selected. A list with nothing selected gives plain names.
    QStringList entries;
    const QListWidget* list = workspace.selection_list;
    for (int i = 0; i < list->count(); ++i)
        entries << QString(i == selected_entry(list) ? "*" : "") +
                       QString::fromStdString(entry_name(list, i));
    return entries;
}

// The series files of the test folder.
QStringList series_files()
{
    // QDir() is the process's current folder, so this relies on init() having entered the test
    // folder. QDir::Files leaves out a folder that merely has a series name, such as the
    // QUANTITA.DAT folder some tests create. The result comes sorted by name, not in the order the
    // files were written.
    return QDir().entryList({"*.DAT", "*.dat"}, QDir::Files);
}

// Three consecutive months, semicolons between fields and commas as decimal marks, with the
// quantity of 2024-02 missing. Interpolating fills that cell with 4, halfway between 3 and 5;
// leaving the row out keeps prices 1.5 and 3 with quantities 3 and 5. The expected texts of the
// tests that read it depend on these cells.
const std::string italian_csv = "Data;Prezzo;Quantità\r\n"
                                "2024-01;1,5;3\r\n"
                                "2024-02;2,25;\r\n"
                                "2024-03;3;5\r\n";

// Builds an argv whose pointers lead into the byte arrays themselves, so the caller must keep
// those alive and unchanged while it uses the result. The argument count is the vector's size; no
// null pointer is added after the last argument.
std::vector<char*> argv_of(std::vector<QByteArray>& bytes)
{
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    return argv;
}

} // namespace

// Qt Test finds the private slots by itself and runs them in the order of declaration. A slot
// whose name ends in _data fills a table, and the slot of the same name without the suffix runs
// once for each of its rows. Tests queue answers in dialogs_ before they start an import, then
// check the files, the global workspace and what the dialogs recorded.
class TestImportCommands : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { start_fixture(); }
    // Qt Test calls this before each test function and again before each data row, and cleanup()
    // after it, so that one row's files and window do not reach the next. The folder is entered
    // first because the tests name files relative to it.
    void init()
    {
        enter_test_folder();
        open_main_window();
    }
    void cleanup() { close_fixture(); }

    void import_item_follows_deselect_in_the_selection_menu()
    {
        QAction* import = window_->menu_action(cmd_import);
        QVERIFY(import != nullptr);
        QCOMPARE(import->text(), QStringLiteral("&Importa..."));
        const QList<QAction*> items = window_->menuBar()->actions().constFirst()->menu()->actions();
        QCOMPARE(window_->menuBar()->actions().constFirst()->text(), QStringLiteral("&Selezione"));
        // indexOf() gives -1 for an action that is not in the menu, and -1 + 1 would then compare
        // the first item, hence the check that follows. items.value() gives a null pointer past
        // the end, so a missing neighbour fails the comparison instead of reading outside the
        // list.
        const qsizetype deselect = items.indexOf(window_->menu_action(cmd_deselect));
        QVERIFY(deselect >= 0);
        QCOMPARE(items.value(deselect + 1), import);
    }

    // The policy travels through the table as an int and is cast back to MissingPolicy by the
    // test. The expected files and calendar are whole texts with their line ends, because the test
    // compares them byte for byte.
    void import_command_writes_series_and_makes_the_first_current_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("prezzo");
        QTest::addColumn<QString>("quantita");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("calendar"); // beside each series, empty: none
        // The month column is the series' calendar: the row left out leaves a gap in it.
        QTest::newRow("rows left out")
            << int(MissingPolicy::leave_out_rows) << true << "1.5\r\n3\r\n"
            << "3\r\n5\r\n"
            << "Da dati.csv: PREZZO.DAT, QUANTITA.DAT (2 valori ciascuno).\n"
               "Colonna non numerica tralasciata: Data.\n"
               "Valori mancanti: 1; righe tralasciate in ogni colonna: 1.\n"
               "Le date della colonna Data sono il calendario delle serie: date, da 1 gen 2024 "
               "a 1 mar 2024."
            << "dates\r\n2024-01-01\r\n2024-03-01\r\n";
        // With no row lost the months are regular, so the calendar needs just its frequency and
        // first month, "monthly" and 2024-01. In the row above, February is gone and the calendar
        // has to list each remaining date instead.
        QTest::newRow("interpolated")
            << int(MissingPolicy::interpolate) << true << "1.5\r\n2.25\r\n3\r\n"
            << "3\r\n4\r\n5\r\n"
            << "Da dati.csv: PREZZO.DAT, QUANTITA.DAT (3 valori ciascuno).\n"
               "Colonna non numerica tralasciata: Data.\n"
               "Valori mancanti: 1, di cui 1 interpolato.\n"
               "Le date della colonna Data sono il calendario delle serie: mensile, da gen 2024 a "
               "mar 2024."
            << "monthly\r\n2024-01\r\n";
        // Same values as the row before, but the user declines the dates: the message loses its
        // last sentence and no calendar may remain, not even the old QUANTITA.cal that the test
        // puts there beforehand.
        QTest::newRow("interpolated without dates")
            << int(MissingPolicy::interpolate) << false << "1.5\r\n2.25\r\n3\r\n"
            << "3\r\n4\r\n5\r\n"
            << "Da dati.csv: PREZZO.DAT, QUANTITA.DAT (3 valori ciascuno).\n"
               "Colonna non numerica tralasciata: Data.\n"
               "Valori mancanti: 1, di cui 1 interpolato."
            << "";
    }

    // Runs the whole path of the menu command: the file dialog, the question with what was found
    // in the file, the writing, the selection and the closing message. The other tests mostly
    // enter at import_file(), past the file dialog.
    void import_command_writes_series_and_makes_the_first_current()
    {
        QFETCH(int, policy);
        QFETCH(bool, dates);
        QFETCH(QString, prezzo);
        QFETCH(QString, quantita);
        QFETCH(QString, message);
        QFETCH(QString, calendar);
        write_bytes(path("dati.csv"), italian_csv);
        // A calendar of earlier series of that name is not theirs.
        write_bytes(path("QUANTITA.cal"), "annual\r\n1900\r\n");
        dialogs_.queue_import_file_name("dati.csv");
        // A decimal mark of 0 leaves the mark to what was detected in the file, which works here
        // because the file is not ambiguous. The date choice is set apart since it varies with the
        // row.
        ImportChoices choices{0, MissingPolicy(policy)};
        choices.dates = dates;
        dialogs_.queue_import_choices(choices);
        // The command word is built as a menu choice would send it, so the import goes through the
        // main window's command handling and asks for the file name.
        handle_command(make_command_word(cmd_import, code_menu));

        QCOMPARE(dialogs_.import_file_requests, 1);
        QCOMPARE(dialogs_.import_questions.size(), std::size_t(1));
        const ImportQuestion& asked = dialogs_.import_questions[0];
        // The question must already hold the findings before any choice is made: comma as the
        // mark, one missing cell, the two series names to be written, and the text column that is
        // not a series but supplies the dates.
        QVERIFY(!asked.decimal_ambiguous);
        QCOMPARE(asked.detected_mark, ',');
        QCOMPARE(asked.missing, 1L);
        QCOMPARE(asked.series, (QStringList{"PREZZO.DAT", "QUANTITA.DAT"}));
        QCOMPARE(asked.skipped, QStringList{"Data"});
        // The probe interpolates: its months follow one another.
        QCOMPARE(asked.dates_column, QStringLiteral("Data"));
        QCOMPARE(asked.dates_frequency, QStringLiteral("mensile"));

        for (const char* name : {"PREZZO.cal", "QUANTITA.cal"}) {
            // Both files must have a calendar or neither. Where none is expected this also proves
            // that the old QUANTITA.cal was removed, since otherwise the new series would be read
            // with years from 1900.
            QCOMPARE(QFileInfo::exists(path(name)), !calendar.isEmpty());
            if (!calendar.isEmpty())
                QCOMPARE(QString::fromStdString(read_bytes(path(name))), calendar);
        }
        QCOMPARE(QString::fromStdString(read_bytes(path("PREZZO.DAT"))), prezzo);
        QCOMPARE(QString::fromStdString(read_bytes(path("QUANTITA.DAT"))), quantita);
        QCOMPARE(selection(), (QStringList{"*PREZZO.DAT", "QUANTITA.DAT"}));
        QCOMPARE(texts(workspace.file_list), (QStringList{"PREZZO.DAT", "QUANTITA.DAT"}));
        // Each value stands on a line ended by "\r\n", so counting the line ends gives the number
        // of values: 2 for "1.5\r\n3\r\n", 3 once February is interpolated.
        QCOMPARE(workspace.series.size(), prezzo.count("\r\n"));
        QCOMPARE(workspace.series.values().front(), 1.5);
        QCOMPARE(int(workspace.view_mode), 1);
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Quilmor"));
        QCOMPARE(dialogs_.messages[0].text, message);
        QVERIFY(dialogs_.script_finished());
    }

    // Every value comes in as the file has it: the series file reads back to the double nearest
    // the cell's decimal text, however small or long, interpolated ones too.
    void values_are_written_exactly_data()
    {
        // The header of each column picks the file the test reads back: one that starts with "r"
        // gives R.DAT, the others X.DAT. A new row must keep to one of these two names, and the
        // checked column must come first.
        QTest::addColumn<QByteArray>("column");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("small rates") << QByteArray("r\n1.5e-7\n2.25E-7\n-3e-300\n")
                                     << QList<double>{1.5e-7, 2.25e-7, -3e-300};
        QTest::newRow("many digits")
            << QByteArray("x\n0.1234567890123\n123456789.98765432\n-0.000000000001\n")
            << QList<double>{0.1234567890123, 123456789.98765432, -1e-12};
        QTest::newRow("decimal comma")
            << QByteArray("x\n1,5e-7\n0,1\n") << QList<double>{1.5e-7, 0.1};
        // The two gaps lie one third and two thirds of the way from 0.1 to 0.2. The expected
        // values are written as a product divided by 3.0 because rounding depends on the order of
        // operations; an algebraically equal form could differ in the last bit.
        QTest::newRow("interpolated thirds") << QByteArray("x;y\n0.1;1\n;2\n;3\n0.2;4\n")
                                             << QList<double>{0.1, 0.1 + (0.2 - 0.1) * 1.0 / 3.0,
                                                              0.1 + (0.2 - 0.1) * 2.0 / 3.0, 0.2};
    }

    // Parses the written file independently of the program's own reader, so that an error made
    // alike in writing and reading cannot hide. Then it compares the values in memory with the
    // same expected list.
    void values_are_written_exactly()
    {
        QFETCH(QByteArray, column);
        QFETCH(QList<double>, values);
        write_bytes(path("valori.csv"), column.toStdString());
        dialogs_.queue_import_choices({0, MissingPolicy::interpolate});
        QCOMPARE(import_file("valori.csv"), 0);
        const std::string name = column.startsWith('r') ? "R.DAT" : "X.DAT";
        const std::string text = read_bytes(path(QString::fromStdString(name)));
        QList<double> read;
        // Each pass takes one line up to its "\r\n". A last line without that ending fails the
        // check, and at lands exactly on text.size() after the last complete one.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            QVERIFY(end != std::string::npos);
            double value = 0;
            // std::from_chars ignores the locale and gives the double nearest the text. Requiring
            // the parse to stop exactly at the line end rejects trailing characters, which a plain
            // conversion would silently pass over.
            const auto parsed = std::from_chars(text.data() + at, text.data() + end, value);
            QVERIFY(parsed.ptr == text.data() + end);
            read << value;
            at = end + 2;
        }
        QCOMPARE(read, values);
        QCOMPARE(workspace.series.size(), std::size_t(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i)
            QCOMPARE(workspace.series.values()[std::size_t(i)], values[i]);
    }

    // The series made current by the import is its file read back, bit for bit (signed zeros,
    // the smallest and largest doubles, seventeen digits), whichever policy was chosen and
    // whatever the length, and the same analysis follows; a later selection reads the file.
    void current_series_is_its_file_read_back_data()
    {
        // The number of random rows is added to the six fixed rows of edge values, so 0 means the
        // edge values alone.
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("random_rows");
        QTest::newRow("edge values, rows left out") << int(MissingPolicy::leave_out_rows) << 0;
        QTest::newRow("edge values, interpolated") << int(MissingPolicy::interpolate) << 0;
        QTest::newRow("300000 random rows") << int(MissingPolicy::leave_out_rows) << 300'000;
    }

    // Imports a file and compares the series in memory with load_series_file() on the written
    // A.DAT. It then keeps copies of the analysis, chart and label, selects the other series and
    // comes back, so that the first is loaded from disk, and expects all of them again unchanged.
    void current_series_is_its_file_read_back()
    {
        QFETCH(int, policy);
        QFETCH(int, random_rows);
        // The row of 0.1 misses its b, which one policy fills and the other leaves out.
        std::string text = "a;b\n-0;1\n4.9e-324;2\n1.7976931348623157e308;3\n0.1;\n"
                           "-2.2250738585072014e-308;5\n0.30000000000000004;6\n";
        // A fixed seed makes the same rows on each run with a given standard library, so that a
        // failure can be repeated.
        std::mt19937_64 random(27);
        std::uniform_real_distribution<double> uniform(-1e6, 1e6);
        char cell[64];
        for (int i = 0; i < random_rows; ++i) {
            // The exponent i % 41 - 20 runs from -20 to 20 and starts again, which spreads the
            // values over many magnitudes: row 0 is scaled by 1e-20, row 20 by 1 and row 40 by
            // 1e20.
            const double v = uniform(random) * std::pow(10.0, double(i % 41) - 20);
            // Without a precision, std::to_chars writes the shortest text that reads back to the
            // same double, well within 64 characters. It adds no terminating zero, so the text is
            // appended as the range from cell to the returned end.
            text.append(cell, std::to_chars(cell, cell + sizeof cell, v).ptr);
            text += ";" + std::to_string(i) + "\n";
        }
        write_bytes(path("valori.csv"), text);
        dialogs_.queue_import_choices({0, MissingPolicy(policy)});
        // Taken before the import, because making a series current may move the place in the
        // palette's rotation. The second selection has to start from this same place for the two
        // images to be comparable.
        const std::int32_t rotation = workspace.rotation_index;
        QCOMPARE(import_file("valori.csv"), 0);

        const SeriesFileContents file = load_series_file("A.DAT", nullptr);
        QCOMPARE(file.status, SeriesFileStatus::loaded);
        const std::span<const double> current = workspace.series.values();
        QCOMPARE(current.size(), file.values.size());
        const bool left_out = MissingPolicy(policy) == MissingPolicy::leave_out_rows;
        // Of the six fixed rows, the one with 0.1 lacks its b: left out, five remain;
        // interpolated, all six stay. The random rows are complete, so the long case expects 6 +
        // 300000 - 1 = 300005 values.
        QCOMPARE(current.size(), std::size_t(6 + random_rows - (left_out ? 1 : 0)));
        // The bytes are compared because == on doubles holds -0.0 and 0.0 to be equal and would
        // miss a lost sign. The next check makes sure that the sign of the first value, "-0" in
        // the file, is really there.
        QVERIFY(std::memcmp(current.data(), file.values.data(), current.size() * sizeof(double)) ==
                0);
        QVERIFY(std::signbit(current[0]) && current[0] == 0);
        const SeriesStatistics imported = workspace.series.statistics();
        // The spectrum, autocorrelation and wave indices are copied into vectors because they
        // belong to workspace.series, whose contents change when another series is selected.
        // Holding on to views of them would compare the later analysis with itself.
        const std::vector<double> spectrum(workspace.series.spectrum().begin(),
                                           workspace.series.spectrum().end());
        const std::vector<double> autocorrelation(workspace.series.autocorrelation().begin(),
                                                  workspace.series.autocorrelation().end());
        const std::vector<std::int32_t> waves(workspace.series.wave_indices().begin(),
                                              workspace.series.wave_indices().end());
        const QImage chart = workspace.graph_area->image();
        const std::string label = workspace.series_label->bytes();

        // Selected again, the series is read from its file: the same values, the same analysis,
        // the same chart (in the colours of the same place in the palette's rotation) and label.
        make_selection_current(1);
        // Set back after entry 1 was drawn and before entry 0 is selected again, so the chart is
        // drawn in the same colours as after the import. In any other order the image comparison
        // would fail on colours alone.
        workspace.rotation_index = rotation;
        make_selection_current(0);
        QCOMPARE(workspace.series.size(), int(current.size()));
        QVERIFY(std::memcmp(workspace.series.values().data(), file.values.data(),
                            file.values.size() * sizeof(double)) == 0);
        QVERIFY(std::memcmp(&workspace.series.statistics(), &imported, sizeof imported) == 0);
        QVERIFY(std::equal(spectrum.begin(), spectrum.end(), workspace.series.spectrum().begin(),
                           workspace.series.spectrum().end()));
        QVERIFY(std::equal(autocorrelation.begin(), autocorrelation.end(),
                           workspace.series.autocorrelation().begin(),
                           workspace.series.autocorrelation().end()));
        QVERIFY(std::equal(waves.begin(), waves.end(), workspace.series.wave_indices().begin(),
                           workspace.series.wave_indices().end()));
        QVERIFY(workspace.graph_area->image() == chart);
        QCOMPARE(workspace.series_label->bytes(), label);
    }

    // The first series is made current while the files are written: when they cannot all be
    // written, or the user keeps an old file, the series current before stays current, with its
    // analysis and its chart.
    void a_failed_import_keeps_the_current_series_data()
    {
        // The two rows stop the import at different points: with true the user agrees to replace,
        // and the writing fails; with false the user refuses, and nothing is tried.
        QTest::addColumn<bool>("protected_file");
        QTest::newRow("a file that cannot be replaced") << true;
        QTest::newRow("an old file kept") << false;
    }

    // Makes VECCHIA.DAT current and records its values, analysis and chart. It then lets an import
    // fail and checks that all of them, and the selection list too, are as before.
    void a_failed_import_keeps_the_current_series()
    {
        QFETCH(bool, protected_file);
        write_bytes(path("VECCHIA.DAT"), "1\r\n4\r\n2\r\n8\r\n5\r\n");
        make_selection_current(add_series_to_selection("VECCHIA.DAT"));
        const std::vector<double> values = current_series_values();
        QCOMPARE(values, (std::vector<double>{1, 4, 2, 8, 5}));
        const SeriesStatistics statistics = workspace.series.statistics();
        const std::vector<double> spectrum(workspace.series.spectrum().begin(),
                                           workspace.series.spectrum().end());
        const QImage chart = workspace.graph_area->image();

        write_bytes(path("dati.csv"), "Prezzo,Quantita\n1,2\n3,4\n");
        // A folder cannot be replaced by a file of the same name, which gives a dependable write
        // failure without touching permissions. PREZZO.DAT does not exist yet, so QUANTITA.DAT is
        // the one name asked about and one queued answer is enough.
        if (protected_file)
            QVERIFY(QDir().mkdir(path("QUANTITA.DAT")));
        else
            write_bytes(path("QUANTITA.DAT"), "7.000000\r\n");
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        // The flag doubles as the answer: yes where the folder stands in the way, so that the
        // import goes on to the failing write, and no where there is an ordinary old file to keep.
        dialogs_.queue_replace(protected_file);
        QCOMPARE(import_file("dati.csv"), -1);
        QCOMPARE(dialogs_.messages.back().text,
                 protected_file ? QStringLiteral("Impossibile salvare il file")
                                : QStringLiteral("Da dati.csv non è stato scritto nessun file."));
        QCOMPARE(current_series_values(), values);
        QVERIFY(std::memcmp(&workspace.series.statistics(), &statistics, sizeof statistics) == 0);
        QVERIFY(std::equal(spectrum.begin(), spectrum.end(), workspace.series.spectrum().begin(),
                           workspace.series.spectrum().end()));
        QVERIFY(workspace.graph_area->image() == chart);
        QCOMPARE(selection(), QStringList{"*VECCHIA.DAT"});
    }

    // A file none of whose rows is complete is interpolated first and then cut to the rows that
    // have a value in every column; leaving such rows out leaves nothing, and says so once the
    // user has chosen it.
    void interpolation_needs_no_complete_row()
    {
        // Column a has 1 and 3 in rows 1 and 3, so row 2 becomes 2; column b has 2 and 4 in rows 2
        // and 4, so row 3 becomes 3. Nothing is extended past a column's ends: a covers rows 1 to
        // 3, b rows 2 to 4, and rows 2 and 3 remain, giving 2 and 3 in both. Of the 6 missing
        // cells, 2 are filled and rows 1, 4 and 5 are dropped.
        write_bytes(path("buchi.csv"), "a;b\n1;NA\nNA;2\n3;NA\nNA;4\nNA;NA\n");
        dialogs_.queue_import_choices({0, MissingPolicy::interpolate});
        QCOMPARE(import_file("buchi.csv"), 0);
        QCOMPARE(dialogs_.import_questions.size(), std::size_t(1));
        QCOMPARE(dialogs_.import_questions[0].missing, 6L);
        QCOMPARE(read_bytes(path("A.DAT")), std::string("2\r\n3\r\n"));
        QCOMPARE(read_bytes(path("B.DAT")), std::string("2\r\n3\r\n"));
        QCOMPARE(
            dialogs_.messages.back().text,
            QStringLiteral("Da buchi.csv: A.DAT, B.DAT (2 valori ciascuno).\n"
                           "Valori mancanti: 6, di cui 2 interpolati; righe tralasciate "
                           "all'inizio o alla fine: 3.\n"
                           "Attenzione: sono state tralasciate 3 righe su 5, più della metà."));

        // A.DAT and B.DAT exist by now, yet no replace answer is queued: the import must stop for
        // lack of complete rows before it asks about names. The count of two questions shows that
        // the user was still asked for the policy.
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        QCOMPARE(import_file("buchi.csv"), -1);
        QCOMPARE(dialogs_.import_questions.size(), std::size_t(2));
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Il file buchi.csv non ha righe con un valore in ogni colonna "
                                "numerica"));
    }

    // The real dialog: a grouping it cannot tell is asked before the import may go on, and the
    // choice of thousands is offered only where numbers may have grouped digits.
    void the_dialog_asks_the_grouping()
    {
        // Builds the question by hand, so the dialog is tested without a file. "1,234" may be 1234
        // or 1.234, and no detected mark is given, so the accept button must stay disabled until
        // one of the marks is clicked.
        ImportQuestion question;
        question.file_name = "migliaia.csv";
        question.decimal_ambiguous = question.grouping_ambiguous = question.grouping_seen = true;
        question.ambiguous_cell = "1,234";
        ImportDialog dialog(nullptr, question);
        QVERIFY(!dialog.accept_button()->isEnabled());
        QVERIFY(dialog.thousands_box() != nullptr);
        QTest::mouseClick(dialog.point_button(), Qt::LeftButton);
        QVERIFY(dialog.accept_button()->isEnabled());
        dialog.thousands_box()->setChecked(true);
        const ImportChoices choices = dialog.choices();
        QCOMPARE(choices.decimal_mark, '.');
        QVERIFY(choices.thousands);

        // A file of thousands of columns: the names and the preview show the first ones.
        ImportQuestion wide;
        // Three thousand series with their headings, as a very wide file would give. The preview
        // must stop at 50 columns or fewer, and some label must end with the full count, so that
        // the user knows the list was cut.
        for (int i = 1; i <= 3000; ++i) {
            wide.series << QStringLiteral("COL%1.DAT").arg(i);
            wide.kept << true;
            wide.headings << wide.series.back();
        }
        wide.first_rows << QStringList(wide.series);
        const ImportDialog wide_dialog(nullptr, wide);
        QVERIFY(wide_dialog.preview_table()->columnCount() <= 50);
        bool names_cut = false;
        for (const QLabel* label : wide_dialog.findChildren<QLabel*>())
            names_cut = names_cut || label->text().endsWith(QStringLiteral("(3000 in tutto)"));
        QVERIFY(names_cut);

        // Nothing is ambiguous here, so the dialog can be accepted at once, and choices() gives
        // back the detected mark rather than 0. Without grouping in the file there is no box for
        // thousands, and the choice stays false.
        ImportQuestion plain;
        plain.detected_mark = ',';
        const ImportDialog without(nullptr, plain);
        QVERIFY(without.thousands_box() == nullptr);
        QVERIFY(without.accept_button()->isEnabled());
        QCOMPARE(without.choices().decimal_mark, ',');
        QVERIFY(!without.choices().thousands);
    }

    // The real dialog offers a column of dates as the calendar, with its frequency, checked; a
    // file without one is not asked.
    void the_dialog_offers_the_dates()
    {
        ImportQuestion question;
        question.dates_column = "Mese";
        question.dates_frequency = "mensile";
        ImportDialog dialog(nullptr, question);
        QVERIFY(dialog.dates_box() != nullptr);
        QVERIFY(dialog.dates_box()->text().contains(QStringLiteral("Mese")));
        QVERIFY(dialog.dates_box()->text().contains(QStringLiteral("mensile")));
        QVERIFY(dialog.choices().dates);
        dialog.dates_box()->setChecked(false);
        QVERIFY(!dialog.choices().dates);
        // Without a dates column there is no box, and choices().dates keeps its default of true.
        // That flag alone therefore does not mean that a file has dates.
        const ImportDialog without(nullptr, ImportQuestion{});
        QVERIFY(without.dates_box() == nullptr);
        QVERIFY(without.choices().dates);
    }

    // A first column of years or of R's decimal years is the series' dates, not a series of its
    // own; years that skip one, or a column that is not the first, are data.
    void a_first_column_of_years_is_the_dates_data()
    {
        // The expected series names are in alphabetical order, because series_files() lists the
        // folder sorted. In the last row ANNO.DAT comes first although its column is the second.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QString>("calendar"); // beside each series, empty: none
        QTest::newRow("years") << "Anno;Valore\n1960;1\n1961;2\n1962;3\n"
                               << QStringList{"VALORE.DAT"} << "annual\r\n1960\r\n";
        // R writes a month as the year plus twelfths: 1949.083333 is 1949 + 1/12, February, and
        // 1949.166667 is 1949 + 2/12, March. Rounded to six decimals they are not exact twelfths,
        // so recognising them needs some tolerance.
        QTest::newRow("months as R writes them")
            << "time;AirPassengers\n1949;112\n1949.083333;118\n1949.166667;132\n"
            << QStringList{"AIRPASSENGERS.DAT"} << "monthly\r\n1949-01\r\n";
        // Quarters go by steps of 0.25, so .75 is the fourth quarter and the calendar starts at
        // 1990-Q4; the series then runs on into 1991.
        QTest::newRow("quarters") << "t;x\n1990.75;1\n1991;2\n1991.25;3\n"
                                  << QStringList{"X.DAT"} << "quarterly\r\n1990-Q4\r\n";
        // From 1960 to 1962 the step is two years and from 1962 to 1963 one, so the column is no
        // regular run of years. It is written as a series of its own, and no calendar is made.
        QTest::newRow("a year skipped") << "Anno;Valore\n1960;1\n1962;2\n1963;3\n"
                                        << QStringList{"ANNO.DAT", "VALORE.DAT"} << "";
        QTest::newRow("years in the second column") << "Valore;Anno\n1;1960\n2;1961\n"
                                                    << QStringList{"ANNO.DAT", "VALORE.DAT"} << "";
    }

    void a_first_column_of_years_is_the_dates()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, series);
        QFETCH(QString, calendar);
        write_bytes(path("anni.csv"), text.toStdString());
        // The decimal mark is given outright, so no row depends on detection. The outcome is
        // judged by the files in the folder: the series names first, then the calendar beside
        // each.
        dialogs_.queue_import_choices({'.', MissingPolicy::leave_out_rows});
        import_file("anni.csv");
        QCOMPARE(series_files(), series);
        for (const QString& name : series) {
            // chopped(4) takes ".DAT" off the name, so VALORE.DAT leads to VALORE.cal.
            const QString beside = path(name.chopped(4) + ".cal");
            QCOMPARE(QFileInfo::exists(beside), !calendar.isEmpty());
            if (!calendar.isEmpty())
                QCOMPARE(QString::fromStdString(read_bytes(beside)), calendar);
        }
    }

    // Thousands grouped by the comma, said in the dialog, come in as whole numbers.
    void grouped_thousands_are_read_once_answered()
    {
        // Both cells have a comma followed by three digits, so nothing in the file tells 1234 from
        // 1.234. One cell such as "1,5" would settle the matter and spoil the test.
        write_bytes(path("migliaia.csv"), "Importo\n1,234\n12,500\n");
        // A mark of 0 gives no answer to the grouping question. The scripted dialog notes it as
        // unanswered and the import ends with -1 and no file, rather than with a guess.
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        QCOMPARE(import_file("migliaia.csv"), -1);
        QVERIFY(dialogs_.import_questions.back().grouping_ambiguous);
        QCOMPARE(dialogs_.import_questions.back().ambiguous_cell, QStringLiteral("1,234"));
        QCOMPARE(dialogs_.unanswered.back(),
                 QStringLiteral("import dialog: the grouping of 1,234"));
        QCOMPARE(series_files(), QStringList{});

        // The point as decimal mark, together with thousands, makes the comma a separator of
        // groups: "12,500" becomes 12500. With the comma as decimal mark and no thousands, further
        // down, the same cell becomes 12.5, and IMPORTO.DAT now exists, so that import needs a
        // replace answer too.
        dialogs_.queue_import_choices({'.', MissingPolicy::leave_out_rows, true});
        QCOMPARE(import_file("migliaia.csv"), 0);
        QCOMPARE(read_bytes(path("IMPORTO.DAT")), std::string("1234\r\n12500\r\n"));
        dialogs_.queue_import_choices({',', MissingPolicy::leave_out_rows, false});
        dialogs_.queue_replace(true);
        QCOMPARE(import_file("migliaia.csv"), 0);
        QCOMPARE(read_bytes(path("IMPORTO.DAT")), std::string("1.234\r\n12.5\r\n"));
    }

    void ambiguous_decimal_mark_is_asked()
    {
        // The first column has a point and the second a comma, so either mark would fit one of
        // them. With the comma chosen, "1.5" is no number and column a is left out as text, while
        // b gives 2.5 and 4.
        write_bytes(path("misto.csv"), "a;b\n1.5;2,5\n3.5;4\n");
        dialogs_.queue_import_choices({',', MissingPolicy::leave_out_rows});
        QCOMPARE(import_file("misto.csv"), 0);
        QCOMPARE(dialogs_.import_questions.size(), std::size_t(1));
        QVERIFY(dialogs_.import_questions[0].decimal_ambiguous);
        // Which columns are numeric depends on the mark, so no series can be named while the mark
        // is still open.
        QVERIFY(dialogs_.import_questions[0].series.isEmpty());
        QCOMPARE(read_bytes(path("B.DAT")), std::string("2.5\r\n4\r\n"));
        QVERIFY(!QFile::exists(path("A.DAT")));
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Da misto.csv: B.DAT (2 valori).\n"
                                "Colonna non numerica tralasciata: a."));

        // A script that leaves the mark to the file cannot go on with this one.
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        QCOMPARE(import_file("misto.csv"), -1);
        QCOMPARE(dialogs_.unanswered.back(), QStringLiteral("import dialog: the decimal mark"));
    }

    // Every existing name is asked about before anything is written; one no keeps every old
    // file, so that the series on disk still line up row by row.
    void existing_files_are_replaced_only_when_the_user_says_so()
    {
        // PREZZO.DAT and PESO.DAT exist beforehand and QUANTITA.DAT does not, so each import asks
        // at most two questions, in the order of the columns. The first import answers yes and
        // then no, the second no at once, the third yes twice.
        write_bytes(path("dati.csv"), "Prezzo,Quantita,Peso\n1,2,5\n3,4,6\n");
        write_bytes(path("PREZZO.DAT"), "7.000000\r\n");
        write_bytes(path("PESO.DAT"), "8.000000\r\n");
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        dialogs_.queue_replace(true);
        dialogs_.queue_replace(false);
        QCOMPARE(import_file("dati.csv"), -1);
        QCOMPARE(dialogs_.replace_questions, (std::vector<std::string>{"PREZZO.DAT", "PESO.DAT"}));
        QCOMPARE(read_bytes(path("PREZZO.DAT")), std::string("7.000000\r\n"));
        QCOMPARE(read_bytes(path("PESO.DAT")), std::string("8.000000\r\n"));
        // The new name must not appear either: the earlier yes for PREZZO.DAT and the free name
        // QUANTITA.DAT count for nothing once PESO.DAT is refused.
        QVERIFY(!QFile::exists(path("QUANTITA.DAT")));
        QCOMPARE(workspace.selection_list->count(), 0);
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Da dati.csv non è stato scritto nessun file."));

        // A no to the first name asks no more.
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        dialogs_.queue_replace(false);
        QCOMPARE(import_file("dati.csv"), -1);
        // replace_questions grows over the whole test: two from the first import and one from the
        // second, which stopped at PREZZO.DAT.
        QCOMPARE(dialogs_.replace_questions.size(), std::size_t(3));
        QCOMPARE(series_files(), (QStringList{"PESO.DAT", "PREZZO.DAT"}));

        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        dialogs_.queue_replace(true);
        dialogs_.queue_replace(true);
        QCOMPARE(import_file("dati.csv"), 0);
        QCOMPARE(read_bytes(path("PREZZO.DAT")), std::string("1\r\n3\r\n"));
        QCOMPARE(read_bytes(path("PESO.DAT")), std::string("5\r\n6\r\n"));
        QCOMPARE(selection(), (QStringList{"*PREZZO.DAT", "QUANTITA.DAT", "PESO.DAT"}));
        QVERIFY(dialogs_.script_finished());
    }

    // A set of files that cannot be written whole is not written at all: a protected file among
    // them keeps every old file as it was, and no temporary file is left.
    void a_file_that_cannot_be_replaced_keeps_every_old_file()
    {
        write_bytes(path("dati.csv"), "Prezzo,Quantita\n1,2\n3,4\n");
        write_bytes(path("PREZZO.DAT"), "7.000000\r\n");
        // The folder takes the name of the second series, so the failure comes in a set whose
        // first file could have been replaced. An existing name is asked about even when it is a
        // folder, hence two yes answers.
        QVERIFY(QDir().mkdir(path("QUANTITA.DAT")));
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        dialogs_.queue_replace(true);
        dialogs_.queue_replace(true);
        QCOMPARE(import_file("dati.csv"), -1);
        QCOMPARE(read_bytes(path("PREZZO.DAT")), std::string("7.000000\r\n"));
        QCOMPARE(dialogs_.messages.back().text, QStringLiteral("Impossibile salvare il file"));
        // Lists everything, hidden entries included, so a temporary file left behind under any
        // name would show. Sorting by QDir::Name alone minds the case, which puts the capitals
        // before "dati.csv".
        QCOMPARE(
            QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
            (QStringList{"PREZZO.DAT", "QUANTITA.DAT", "Quilmor.ini", "dati.csv"}));
        QCOMPARE(workspace.selection_list->count(), 0);
    }

    void bad_files_write_nothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("ragged") << QByteArray("a,b\n1,2\n3\n4,5\n")
                                << "Il file rotto.csv, riga 3: 1 campo invece di 2";
        QTest::newRow("labels only")
            << QByteArray("a,b\nx,y\n") << "Il file rotto.csv non ha colonne numeriche";
        QTest::newRow("empty") << QByteArray() << "Il file rotto.csv è vuoto";
    }

    // These files are turned down before the dialog: no choices are queued and no question may be
    // recorded. One message with the exclamation icon is all the user sees, and neither the folder
    // nor the selection gains anything.
    void bad_files_write_nothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        write_bytes(path("rotto.csv"), text.toStdString());
        QCOMPARE(import_file("rotto.csv"), -1);
        QVERIFY(dialogs_.import_questions.empty());
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].text, message);
        QCOMPARE(dialogs_.messages[0].icon, MessageIcon::exclamation);
        QCOMPARE(series_files(), QStringList{});
        QCOMPARE(workspace.selection_list->count(), 0);

        // A name that does not exist has a message of its own, different from the one for an empty
        // file.
        QCOMPARE(import_file("nessuno.csv"), -1);
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Impossibile aprire il file nessuno.csv"));
    }

    // Cancels first at the file dialog, so that no question about the contents follows, and then
    // at the import dialog. Both end without a message: import_file() gives -1 for a cancelled
    // import as for a failed one, but a cancel is the user's own doing.
    void cancelling_writes_nothing()
    {
        write_bytes(path("dati.csv"), italian_csv);
        dialogs_.queue_import_file_cancel();
        handle_command(make_command_word(cmd_import, code_menu));
        QVERIFY(dialogs_.import_questions.empty());
        dialogs_.queue_import_cancel();
        QCOMPARE(import_file("dati.csv"), -1);
        QCOMPARE(series_files(), QStringList{});
        QVERIFY(dialogs_.messages.empty());
    }

    // The list of series is what an import adds to, so after one begun in folder mode the window
    // must be back in file mode, with the selection list visible and V.DAT current.
    void import_in_folder_mode_comes_back_to_file_mode()
    {
        write_bytes(path("dati.csv"), "v\n1\n2\n");
        handle_command(make_command_word(cmd_folders, code_menu));
        QCOMPARE(int(workspace.folder_mode), 1);
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        QCOMPARE(import_file("dati.csv"), 0);
        QCOMPARE(int(workspace.folder_mode), 0);
        QVERIFY(workspace.selection_list->isVisible());
        QCOMPARE(selection(), QStringList{"*V.DAT"});
        QCOMPARE(workspace.series.size(), 2);
    }

    void command_line_names_files_data()
    {
        // "@" in an argument stands for the real path of the test folder, which is not known until
        // the test runs. The expected names are relative to that folder.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files"); // relative to the test folder
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("one series") << QStringList{"@/A.DAT"} << QStringList{"A.DAT"};
        // The quotes are part of the argument itself, as when a caller passes them on literally,
        // and have to be taken off. A relative path is resolved against the current folder.
        QTest::newRow("several, quoted, relative")
            << QStringList{"\"@/A.DAT\"", "sub/b.csv"} << QStringList{"A.DAT", "sub/b.csv"};
        // One path with a blank arrives as two arguments and must be joined again: "@/con" and
        // "spazi.dat" name the single file "con spazi.dat".
        QTest::newRow("blanks in the path")
            << QStringList{"@/con", "spazi.dat"} << QStringList{"con spazi.dat"};
        QTest::newRow("a folder names no file") << QStringList{"@/sub"} << QStringList{};
        // One missing file empties the whole result, although A.DAT exists: the arguments are
        // taken together or not at all.
        QTest::newRow("a missing file") << QStringList{"@/A.DAT", "@/manca.dat"} << QStringList{};
    }

    void command_line_names_files()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QDir().mkpath(path("sub"));
        write_bytes(path("A.DAT"), "1\r\n");
        write_bytes(path("sub/b.csv"), "x\n1\n");
        write_bytes(path("con spazi.dat"), "1\r\n");
        // The canonical path is used because the temporary folder may lie behind a symbolic link.
        // The prefix is cut from the returned names below and has to match them letter for letter.
        const QString real = QFileInfo(folder_->path()).canonicalFilePath();
        std::vector<QByteArray> bytes{"quilmor"};
        // The argument is taken by value since replace() changes the string in place.
        for (QString a : arguments)
            bytes.push_back(QFile::encodeName(a.replace('@', real)));
        std::vector<char*> argv = argv_of(bytes);
        QStringList got;
        for (const std::string& f : command_line_files(int(argv.size()), argv.data()))
            got << QString::fromStdString(f).remove(real + '/');
        QCOMPARE(got, files);
    }

    // Opens a mixed list in one call. The first file's folder becomes the current one, the two
    // series are added whatever the case of their extension, the table is imported into that
    // folder, and a series from another folder is refused with a message.
    void opening_files_adds_series_and_imports_delimited_text()
    {
        QDir().mkpath(path("altrove"));
        write_bytes(path("altrove/SERIE.dat"), "1\r\n2\r\n3\r\n");
        write_bytes(path("altrove/b.DaT"), "4\r\n5\r\n");
        write_bytes(path("altrove/tabella.csv"), "x,y\n1,2\n3,4\n");
        write_bytes(path("altrove/note.txt"), "1\n");
        write_bytes(path("fuori.dat"), "1\r\n");
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        const std::string folder = QFile::encodeName(path("altrove")).toStdString();
        open_files({folder + "/SERIE.dat", folder + "/b.DaT", folder + "/note.txt",
                    folder + "/tabella.csv", QFile::encodeName(path("fuori.dat")).toStdString()});

        QCOMPARE(QFileInfo(QString::fromStdString(current_folder())).canonicalFilePath(),
                 QFileInfo(path("altrove")).canonicalFilePath());
        // The series opened directly come before those of the table, and SERIE.dat, the first, is
        // the current one at the end, with its 3 values, even though an import took place.
        // note.txt appears neither here nor among the two messages.
        QCOMPARE(selection(), (QStringList{"*SERIE.dat", "b.DaT", "X.DAT", "Y.DAT"}));
        QCOMPARE(workspace.series.size(), 3);
        QCOMPARE(read_bytes(path("altrove/X.DAT")), std::string("1\r\n3\r\n"));
        QCOMPARE(dialogs_.messages.size(), std::size_t(2));
        QCOMPARE(dialogs_.messages[0].text, QString::fromStdString("Da " + folder +
                                                                   "/tabella.csv: X.DAT, Y.DAT "
                                                                   "(2 valori ciascuno)."));
        QVERIFY(dialogs_.messages[1].text.endsWith(QStringLiteral("fuori.dat non è nella "
                                                                  "cartella corrente")));
    }

    // A drop on the real window opens what it carries, once the drop is over.
    void dropping_files_opens_them()
    {
        // Besides a series and a table, the drop carries a picture and a web address, which must
        // be passed over without spoiling the rest. In the table, "1,5" beside a tab can be read
        // with the comma as decimal mark, so the mark may be left at 0.
        write_bytes(path("PIOGGIA.DAT"), "5\r\n6\r\n");
        write_bytes(path("misure.tsv"), "h\tw\n1,5\t2\n");
        write_bytes(path("foto.png"), "x");
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("foto.png")),
                      QUrl::fromLocalFile(path("PIOGGIA.DAT")),
                      QUrl::fromLocalFile(path("misure.tsv")), QUrl("https://example.org/a.csv")});
        const QPoint at = workspace.graph_area->geometry().center();
        // sendEvent() delivers the event before it returns, so the events and the mime data can
        // live on the stack and be examined right after. The drag has to be accepted first, as it
        // would be in a real drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &drop);
        QVERIFY(drop.isAccepted());
        // An import opens dialogs, which must not run while the source of the drag still waits for
        // the drop to end. The list is therefore still empty here, and filled once settle() has
        // let the pending work run.
        QCOMPARE(workspace.selection_list->count(), 0); // not during the drop
        settle();
        QCOMPARE(selection(), (QStringList{"*PIOGGIA.DAT", "H.DAT", "W.DAT"}));
        QCOMPARE(workspace.series.size(), 2);
        QCOMPARE(read_bytes(path("H.DAT")), std::string("1.5\r\n"));

        QMimeData nothing;
        nothing.setUrls({QUrl::fromLocalFile(path("foto.png"))});
        QDragEnterEvent refused(at, Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
        // The flag is cleared beforehand, so that an accepted event afterwards could come from
        // nothing but the window. A drag with just a picture must leave it cleared.
        refused.setAccepted(false);
        QApplication::sendEvent(window_.get(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    // Needs Qt's own translation file on the machine; without it the test is skipped, not failed.
    // It checks a text of the file dialog by the absence of the English wording, and the button
    // "Cancel" by its Italian word.
    void qt_dialogs_speak_italian()
    {
        if (!install_qt_translation())
            QSKIP("Qt's Italian translation qtbase_it is not installed (scripts/setup.sh "
                  "installs qt6-translations-l10n)");
        QCOMPARE(replace_question_text("A.DAT").section('\n', 0, 0).contains("A.DAT"), true);
        QVERIFY(!replace_question_text("A.DAT").contains("already exists"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Annulla"));
    }
};

// QTEST_MAIN supplies main() with the application object that the widgets need. The .moc file is
// included below it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestImportCommands)
#include "test_import_commands.moc"
