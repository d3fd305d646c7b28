// Commands on a long series, and the import of a large file, when memory runs short: each runs in
// a child process whose address space can grow by only a few megabytes, ends with "Memoria
// insufficiente" and leaves the program running, the current series and every file as they
// were.
#include "batch/batch_run.h"
#include "commands/command_dispatch.h"
#include "commands/command_table.h"
#include "commands/import_commands.h"
#include "dialogs/user_dialogs.h"
#include "view/browser.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/memory_limit.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <malloc.h>

using namespace quilmor;

namespace {

// A quarter of a million values need megabytes for any command that holds them whole.
constexpr int long_count = 250000;
constexpr std::size_t margin = std::size_t(1) << 20;
constexpr std::size_t import_margin = 4 * margin;

std::string long_series(int offset)
{
    std::string bytes;
    bytes.reserve(long_count * 8);
    for (int i = 0; i < long_count; ++i)
        bytes += std::to_string((i * 7 + offset) % 1000 + 1) + "\n";
    return bytes;
}

// A file of two numeric columns of one digit each under a header, of about 4 bytes a row: its
// values take 16 bytes a row, four times the file's bytes, besides anything else the import
// holds. Large enough that reading it goes on several threads.
std::string small_cells_csv(int rows)
{
    std::string bytes = "tempo,valore\n";
    bytes.reserve(static_cast<std::size_t>(rows) * 4 + 16);
    for (int i = 0; i < rows; ++i) {
        bytes += static_cast<char>('0' + i % 10);
        bytes += ',';
        bytes += static_cast<char>('0' + (i * 7) % 10);
        bytes += '\n';
    }
    return bytes;
}

// What a stream holds from its start.
std::string stream_text(std::FILE* stream)
{
    std::string text;
    std::rewind(stream);
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, n);
    return text;
}

// The names in the folder with their contents, to see that nothing changed.
std::map<QString, std::string> folder_contents(const QString& folder)
{
    std::map<QString, std::string> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        contents[name] = read_bytes(folder + "/" + name);
    return contents;
}

} // namespace

class TestMemoryLimits : public QObject, protected WindowFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { start_fixture(); }

    void init()
    {
        enter_test_folder();
        open_main_window();
    }

    void cleanup() { close_fixture(); }

    // A child that waits for ever, as one waiting for a thread of the parent would, is ended by
    // its alarm and reported as a child that did not exit.
    void a_child_that_hangs_is_ended()
    {
        const int status = exit_status_with_memory_margin(
            margin,
            []() -> int {
                for (;;)
                    pause();
            },
            1);
        QCOMPARE(status, -1);
    }

    void commands_end_with_the_message_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("answer"); // the answers to its questions, parted by "|"
        QTest::newRow("save series 1005") << int(cmd_save_series) << "SERIE";
        QTest::newRow("save autocorrelation 6777") << int(cmd_save_autocorrelation) << "AUTO";
        QTest::newRow("save spectrum 6888") << int(cmd_save_spectrum) << "SPETTRO";
        QTest::newRow("waves 1006") << int(cmd_save_waves) << "6";
        QTest::newRow("regression 1011") << int(cmd_regression) << "";
        QTest::newRow("FDH 3777") << int(cmd_fdh) << "";
        QTest::newRow("smoothed spectrum 8030") << 8030 << "3 3|0.1";
        // The transformations: a new series of the most values it may have, the differences.
        QTest::newRow("natural numbers 1020") << 1020 << "100000";
        QTest::newRow("first differences 1028") << 1028 << "";
    }

    void commands_end_with_the_message()
    {
#if defined(QUILMOR_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer reserves its shadow memory: an address space limit means nothing");
#endif
        QFETCH(int, number);
        QFETCH(QString, answer);
        write_bytes(path("A.dat"), long_series(0));
        write_bytes(path("B.dat"), long_series(3));
        // Old results of every name the commands write: none may change.
        for (const char* name :
             {"SERIE.dat", "AUTO.dat", "SPETTRO.dat", "cose1.dat", "seno1.dat", "Quilmor.txt",
              "QLstima.dat", "QLresid.dat", "QLFDHDOF.dat", "QLFDHMSR.txt", "QLspettro.txt"})
            write_bytes(path(name), std::string("old ") + name + "\r\n");
        refresh_file_list();
        add_to_selection({"A.dat", "B.dat"});
        select_series("A.dat");
        QCOMPARE(workspace.series.size(), long_count);
        dialogs_.messages.clear();
        const std::vector<double> values = current_series_values();
        const auto before = folder_contents(folder_->path());

        // The child is a copy of this one thread: Qt's drawing threads are not there, so nothing
        // may be painted in it (the progress indicator would wait for them).
        window_->hide();
        const int status = exit_status_with_memory_margin(margin, [&] {
            for (const QString& typed : answer.split('|', Qt::SkipEmptyParts))
                dialogs_.queue_prompt_accept(typed);
            // The saves ask before replacing the old results: yes, so that they try to write.
            dialogs_.replace_answer = true;
            handle_command(make_command_word(number, code_menu));
            const bool told =
                dialogs_.messages.size() == 1 &&
                dialogs_.messages[0].text == QStringLiteral("Memoria insufficiente") &&
                dialogs_.messages[0].caption == QStringLiteral("Quilmor") &&
                dialogs_.messages[0].kind == MessageKind::out_of_memory;
            const bool kept =
                workspace.series.size() == long_count &&
                std::equal(values.begin(), values.end(), workspace.series.values().begin(),
                           workspace.series.values().end());
            return (told ? 0 : 1) | (kept ? 0 : 2);
        });
        QCOMPARE(status, 0);
        QVERIFY(folder_contents(folder_->path()) == before);
    }

    void import_ends_with_the_message_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("rows");
        // The import may grow by 4 MB. A file of 3 MB fits, its 12 MB of values do not: the
        // import runs short once the file is read, whatever else it is made to hold. A file of
        // 6 MB runs short already for its own bytes.
        for (const auto& [rows, size] : {std::pair{750000, "3 MB"}, std::pair{1500000, "6 MB"}})
            for (const auto& [route, name] : {std::pair{"menu", "Importa... 1009"},
                                              std::pair{"drop", "a file dropped on the window"},
                                              std::pair{"batch", "the batch statement import"}})
                QTest::addRow("%s, %s", name, size) << QString(route) << rows;
    }

    // The import ends with the message alone (batch mode with exit status 1), and no series file
    // is written, the existing one not replaced, no temporary file left.
    void import_ends_with_the_message()
    {
#if defined(QUILMOR_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer reserves its shadow memory: an address space limit means nothing");
#endif
        QFETCH(QString, route);
        QFETCH(int, rows);
        write_bytes(path("grande.csv"), small_cells_csv(rows));
        write_bytes(path("VALORE.DAT"), "old VALORE.DAT\r\n");
        refresh_file_list();
        dialogs_.messages.clear();
        const auto before = folder_contents(folder_->path());
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QVERIFY(out != nullptr && err != nullptr);

        window_->hide();
        const int status = exit_status_with_memory_margin(import_margin, [&] {
            bool told = false;
            if (route == "batch") {
                const int exit_code = run_batch_script(*window_, "grande.qbatch",
                                                       {"import grande.csv replace"}, out, err);
                told = exit_code == 1 &&
                       stream_text(out) == "message: Quilmor: Memoria insufficiente\n" &&
                       stream_text(err) ==
                           "grande.qbatch:1: the command failed: Memoria insufficiente\n";
            } else {
                dialogs_.queue_import_choices({0, MissingPolicy::leave_out_rows});
                dialogs_.replace_answer = true;
                if (route == "menu") {
                    dialogs_.queue_import_file_name("grande.csv");
                    handle_command(make_command_word(cmd_import, code_menu));
                } else {
                    open_files({"grande.csv"});
                }
                told = dialogs_.messages.size() == 1 &&
                       dialogs_.messages[0].text == QStringLiteral("Memoria insufficiente") &&
                       dialogs_.messages[0].caption == QStringLiteral("Quilmor") &&
                       dialogs_.messages[0].kind == MessageKind::out_of_memory;
            }
            return (told ? 0 : 1) | (workspace.selection_list->count() == 0 ? 0 : 2);
        });
        std::fclose(out);
        std::fclose(err);
        QCOMPARE(status, 0);
        QVERIFY(folder_contents(folder_->path()) == before);
    }
};

int main(int argc, char** argv)
{
    // One heap for every thread, and every large block mapped on its own and returned to the
    // system when freed: no reserved or freed memory can then hold what the limit is to refuse.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    QApplication app(argc, argv);
    TestMemoryLimits test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_memory_limits.moc"
