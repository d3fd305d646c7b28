// Tests of the import on the real main window with scripted dialogs (command 1009, the replace
// question, bad files), of files opened from the command line and dropped on the window, and of
// Qt's Italian translation.
#include "commands/import_commands.h"
#include "program/application.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

using namespace quilmor;

namespace {

// The selection list's entries in order, with "*" before the selected one.
QStringList selection()
{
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
    return QDir().entryList({"*.DAT", "*.dat"}, QDir::Files);
}

const std::string italian_csv = "Data;Prezzo;Quantità\r\n"
                                "2024-01;1,5;3\r\n"
                                "2024-02;2,25;\r\n"
                                "2024-03;3;5\r\n";

std::vector<char*> argv_of(std::vector<QByteArray>& bytes)
{
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    return argv;
}

} // namespace

class TestImportCommands : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { start_fixture(); }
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
        const qsizetype deselect = items.indexOf(window_->menu_action(cmd_deselect));
        QVERIFY(deselect >= 0);
        QCOMPARE(items.value(deselect + 1), import);
    }

    void import_command_writes_series_and_makes_the_first_current_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("prezzo");
        QTest::addColumn<QString>("quantita");
        QTest::addColumn<QString>("message");
        QTest::newRow("rows left out")
            << int(MissingPolicy::leave_out_rows) << "1.500000\r\n3.000000\r\n"
            << "3.000000\r\n5.000000\r\n"
            << "Da dati.csv: PREZZO.DAT, QUANTITA.DAT (2 valori ciascuno).\n"
               "Colonna non numerica tralasciata: Data.\n"
               "Valori mancanti: 1; righe tralasciate in ogni colonna: 1.";
        QTest::newRow("interpolated")
            << int(MissingPolicy::interpolate) << "1.500000\r\n2.250000\r\n3.000000\r\n"
            << "3.000000\r\n4.000000\r\n5.000000\r\n"
            << "Da dati.csv: PREZZO.DAT, QUANTITA.DAT (3 valori ciascuno).\n"
               "Colonna non numerica tralasciata: Data.\n"
               "Valori mancanti: 1, di cui 1 interpolato.";
    }

    void import_command_writes_series_and_makes_the_first_current()
    {
        QFETCH(int, policy);
        QFETCH(QString, prezzo);
        QFETCH(QString, quantita);
        QFETCH(QString, message);
        write_bytes(path("dati.csv"), italian_csv);
        dialogs_.queue_import_file_name("dati.csv");
        dialogs_.queue_import_choices({0, MissingPolicy(policy)});
        handle_command(make_command_word(cmd_import, code_menu));

        QCOMPARE(dialogs_.import_file_requests, 1);
        QCOMPARE(dialogs_.import_questions.size(), std::size_t(1));
        const ImportQuestion& asked = dialogs_.import_questions[0];
        QVERIFY(!asked.decimal_ambiguous);
        QCOMPARE(asked.detected_mark, ',');
        QCOMPARE(asked.missing, 1L);
        QCOMPARE(asked.series, (QStringList{"PREZZO.DAT", "QUANTITA.DAT"}));
        QCOMPARE(asked.skipped, QStringList{"Data"});

        QCOMPARE(QString::fromStdString(read_bytes(path("PREZZO.DAT"))), prezzo);
        QCOMPARE(QString::fromStdString(read_bytes(path("QUANTITA.DAT"))), quantita);
        QCOMPARE(selection(), (QStringList{"*PREZZO.DAT", "QUANTITA.DAT"}));
        QCOMPARE(texts(workspace.file_list), (QStringList{"PREZZO.DAT", "QUANTITA.DAT"}));
        QCOMPARE(workspace.series.size(), prezzo.count("\r\n"));
        QCOMPARE(workspace.series.values().front(), 1.5);
        QCOMPARE(int(workspace.view_mode), 1);
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Quilmor"));
        QCOMPARE(dialogs_.messages[0].text, message);
        QVERIFY(dialogs_.script_finished());
    }

    void ambiguous_decimal_mark_is_asked()
    {
        write_bytes(path("misto.csv"), "a;b\n1.5;2,5\n3.5;4\n");
        dialogs_.queue_import_choices({',', MissingPolicy::leave_out_rows});
        QCOMPARE(import_file("misto.csv"), 0);
        QCOMPARE(dialogs_.import_questions.size(), std::size_t(1));
        QVERIFY(dialogs_.import_questions[0].decimal_ambiguous);
        QVERIFY(dialogs_.import_questions[0].series.isEmpty());
        QCOMPARE(read_bytes(path("B.DAT")), std::string("2.500000\r\n4.000000\r\n"));
        QVERIFY(!QFile::exists(path("A.DAT")));
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Da misto.csv: B.DAT (2 valori).\n"
                                "Colonna non numerica tralasciata: a."));

        // A script that leaves the mark to the file cannot go on with this one.
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        QCOMPARE(import_file("misto.csv"), -1);
        QCOMPARE(dialogs_.unanswered.back(), QStringLiteral("import dialog: the decimal mark"));
    }

    void existing_files_are_replaced_only_when_the_user_says_so()
    {
        write_bytes(path("dati.csv"), "Prezzo,Quantita\n1,2\n3,4\n");
        write_bytes(path("PREZZO.DAT"), "7.000000\r\n");
        write_bytes(path("QUANTITA.DAT"), "8.000000\r\n");
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        dialogs_.queue_replace(false);
        dialogs_.queue_replace(true);
        QCOMPARE(import_file("dati.csv"), 0);
        QCOMPARE(dialogs_.replace_questions,
                 (std::vector<std::string>{"PREZZO.DAT", "QUANTITA.DAT"}));
        QCOMPARE(read_bytes(path("PREZZO.DAT")), std::string("7.000000\r\n"));
        QCOMPARE(read_bytes(path("QUANTITA.DAT")), std::string("2.000000\r\n4.000000\r\n"));
        QCOMPARE(selection(), QStringList{"*QUANTITA.DAT"});
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Da dati.csv: QUANTITA.DAT (2 valori)."));

        // Both declined: nothing written, nothing added.
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        dialogs_.queue_replace(false);
        dialogs_.queue_replace(false);
        QCOMPARE(import_file("dati.csv"), -1);
        QCOMPARE(read_bytes(path("PREZZO.DAT")), std::string("7.000000\r\n"));
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Da dati.csv non è stato scritto nessun file."));
        QVERIFY(dialogs_.script_finished());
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

        QCOMPARE(import_file("nessuno.csv"), -1);
        QCOMPARE(dialogs_.messages.back().text,
                 QStringLiteral("Impossibile aprire il file nessuno.csv"));
    }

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
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files"); // relative to the test folder
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("one series") << QStringList{"@/A.DAT"} << QStringList{"A.DAT"};
        QTest::newRow("several, quoted, relative")
            << QStringList{"\"@/A.DAT\"", "sub/b.csv"} << QStringList{"A.DAT", "sub/b.csv"};
        QTest::newRow("blanks in the path")
            << QStringList{"@/con", "spazi.dat"} << QStringList{"con spazi.dat"};
        QTest::newRow("a folder names no file") << QStringList{"@/sub"} << QStringList{};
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
        const QString real = QFileInfo(folder_->path()).canonicalFilePath();
        std::vector<QByteArray> bytes{"quilmor"};
        for (QString a : arguments)
            bytes.push_back(QFile::encodeName(a.replace('@', real)));
        std::vector<char*> argv = argv_of(bytes);
        QStringList got;
        for (const std::string& f : command_line_files(int(argv.size()), argv.data()))
            got << QString::fromStdString(f).remove(real + '/');
        QCOMPARE(got, files);
    }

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
        QCOMPARE(selection(), (QStringList{"*SERIE.dat", "b.DaT", "X.DAT", "Y.DAT"}));
        QCOMPARE(workspace.series.size(), 3);
        QCOMPARE(read_bytes(path("altrove/X.DAT")), std::string("1.000000\r\n3.000000\r\n"));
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
        write_bytes(path("PIOGGIA.DAT"), "5\r\n6\r\n");
        write_bytes(path("misure.tsv"), "h\tw\n1,5\t2\n");
        write_bytes(path("foto.png"), "x");
        dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("foto.png")),
                      QUrl::fromLocalFile(path("PIOGGIA.DAT")),
                      QUrl::fromLocalFile(path("misure.tsv")), QUrl("https://example.org/a.csv")});
        const QPoint at = workspace.graph_area->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(workspace.selection_list->count(), 0); // not during the drop
        settle();
        QCOMPARE(selection(), (QStringList{"*PIOGGIA.DAT", "H.DAT", "W.DAT"}));
        QCOMPARE(workspace.series.size(), 2);
        QCOMPARE(read_bytes(path("H.DAT")), std::string("1.500000\r\n"));

        QMimeData nothing;
        nothing.setUrls({QUrl::fromLocalFile(path("foto.png"))});
        QDragEnterEvent refused(at, Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
        refused.setAccepted(false);
        QApplication::sendEvent(window_.get(), &refused);
        QVERIFY(!refused.isAccepted());
    }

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

QTEST_MAIN(TestImportCommands)
#include "test_import_commands.moc"
