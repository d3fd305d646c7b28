// Batch runs of the built program in which a command fails: a file it cannot write (the run under
// a file size limit, or a name in a folder that is not there), a series it cannot load. Each ends
// with exit status 1 and "SCRIPT:LINE:" on standard error, while a notice lets the script run on;
// names with control characters are printed escaped, so that they cannot add lines to the
// output.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs the program on `statements` in `folder` (holding the batch test data), with a settings
// folder of its own, under a file size limit of `file_limit` bytes when it is not 0.
Run run_program(const QString& folder, const QStringList& statements, int file_limit)
{
    Run run;
    QDir().mkpath(folder + QStringLiteral("/config"));
    QFile script(folder + QStringLiteral("/test.qbatch"));
    if (!script.open(QIODevice::WriteOnly))
        return run;
    script.write(statements.join(u'\n').toUtf8() + '\n');
    script.close();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    QStringList arguments{QStringLiteral(QUILMOR_EXE), QStringLiteral("--batch"),
                          QStringLiteral("test.qbatch")};
    if (file_limit > 0)
        arguments.prepend(QStringLiteral("--fsize=%1").arg(file_limit));
    program.start(file_limit > 0 ? QStringLiteral("prlimit") : arguments.takeFirst(), arguments);
    if (!program.waitForFinished(60000))
        return run;
    run.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// The data of the batch tests (the series files and sub/PICCOLA.DAT), and the names and bytes of
// the files a folder holds.
void copy_data_into(const QString& folder)
{
    const QDir data(QStringLiteral(QUILMOR_TEST_DATA));
    for (const QString& name : data.entryList(QDir::Files))
        QFile::copy(data.filePath(name), folder + u'/' + name);
    QDir(folder).mkdir(QStringLiteral("sub"));
    QFile::copy(data.filePath(QStringLiteral("sub/PICCOLA.DAT")),
                folder + QStringLiteral("/sub/PICCOLA.DAT"));
}

QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            files[name] = file.readAll();
    }
    return files;
}

const QStringList loaded{"add SERIE.DAT", "select SERIE.DAT"};
const QStringList two_series{"add SERIE.DAT", "add ALTRA.DAT", "select SERIE.DAT"};

} // namespace

class TestBatchFailures : public QObject {
    Q_OBJECT

  private slots:
    // Standard error escapes control characters as standard output does: a name holding one
    // is written with it escaped, and the line stays one line.
    void standard_error_escapes_control_characters()
    {
        QTemporaryDir dir;
        copy_data_into(dir.path());
        const Run run = run_program(dir.path(),
                                    {QStringLiteral("add A\x01"
                                                    "B\x1b[2J")},
                                    0);
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(run.err,
                 QStringLiteral("test.qbatch:1: \"A\\x01B\\x1b[2J\" is not in the file list\n"));
    }

    void failed_command_ends_the_script_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("file_limit"); // bytes; 0 for none
        // What standard error says after the script's name and line: a file not written is
        // named.
        QTest::addColumn<QString>("message");
        // The file size limit lets the 12-line series be read but not a file of it be written.
        QTest::newRow("series save 1005")
            << (loaded + QStringList{"answer NUOVA", "command 1005"}) << 40
            << "cannot write \"NUOVA.dat\": Impossibile salvare il file";
        QTest::newRow("series save in a missing folder")
            << (loaded + QStringList{"answer manca/NUOVA", "command 1005"}) << 0
            << "cannot write \"manca/NUOVA.dat\": Impossibile salvare il file";
        QTest::newRow("autocorrelation save 6777")
            << (loaded + QStringList{"answer AUTO", "command 6777"}) << 40
            << "cannot write \"AUTO.dat\": Impossibile salvare il file";
        QTest::newRow("wave files 1006")
            << (loaded + QStringList{"answer 2", "command 1006"}) << 40
            << "cannot write \"cose1.dat\": Impossibile salvare il file";
        QTest::newRow("regression 1011")
            << (two_series + QStringList{"command 1011"}) << 40
            << "cannot write \"Quilmor.txt\": Impossibile salvare il file";
        QTest::newRow("FDH 3777") << (two_series + QStringList{"command 3777"}) << 40
                                  << "cannot write \"QLFDHDFI.dat\": Impossibile salvare il file";
        QTest::newRow("Grafico... 1008")
            << (loaded + QStringList{"save-as grafico.png", "command 1008"}) << 40
            << "cannot write \"grafico.png\": Impossibile salvare il file";
        QTest::newRow("Grafico... of neither png nor svg")
            << (loaded + QStringList{"save-as grafico.jpg", "command 1008"}) << 0
            << "cannot write \"grafico.jpg\": Impossibile salvare il file";
        QTest::newRow("Salva opzioni 3000")
            << QStringList{"command 3000"} << 10
            << "the command failed: Impossibile salvare le opzioni nel file ";
        // An entry's name is a bare name: after a change of folder it names no file.
        QTest::newRow("series that cannot be loaded")
            << QStringList{"cd sub", "add PICCOLA.DAT", "cd ..", "select PICCOLA.DAT"} << 0
            << "the command failed: Impossibile aprire il file PICCOLA.DAT";
        QTest::newRow("XY chart 6665 of a series that cannot be loaded")
            << (QStringList{"cd sub", "add PICCOLA.DAT", "cd .."} + loaded +
                QStringList{"command 6665"})
            << 0 << "the command failed: Impossibile aprire il file PICCOLA.DAT";
        QTest::newRow("sum of series 1056 with one that cannot be loaded")
            << (QStringList{"cd sub", "add PICCOLA.DAT", "cd .."} + loaded +
                QStringList{"command 1056"})
            << 0 << "the command failed: Impossibile aprire il file PICCOLA.DAT";
        QTest::newRow("regression 1011 over a series that cannot be loaded")
            << (QStringList{"cd sub", "add PICCOLA.DAT", "cd .."} + loaded +
                QStringList{"command 1011"})
            << 0 << "the command failed: Impossibile aprire il file PICCOLA.DAT";
    }

    void failed_command_ends_the_script()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, file_limit);
        QFETCH(QString, message);
        QTemporaryDir dir;
        copy_data_into(dir.path());
        QStringList script = statements;
        script << "print count";
        const QMap<QString, QByteArray> before = contents(dir.path());

        const Run run = run_program(dir.path(), script, file_limit);
        QCOMPARE(run.exit_code, 1);
        const QString line = QStringLiteral("test.qbatch:%1: ").arg(statements.size());
        QVERIFY2(run.err.startsWith(line + message), qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("message: ")), qPrintable(run.out));
        QVERIFY(!run.out.contains(QStringLiteral("count: "))); // the rest did not run
        // Nothing of the failed command was left behind, and no file changed but the one deleted.
        QMap<QString, QByteArray> after = contents(dir.path());
        after.remove(QStringLiteral("test.qbatch"));
        QMap<QString, QByteArray> expected = before;
        expected.remove(QStringLiteral("test.qbatch"));
        QCOMPARE(after.keys(), expected.keys());
        QVERIFY(after == expected);
    }

    // The same commands with room to write: the script runs to its end with exit status 0.
    void commands_that_succeed_exit_0()
    {
        QTemporaryDir dir;
        copy_data_into(dir.path());
        const Run run = run_program(
            dir.path(),
            two_series + QStringList{"answer NUOVA", "command 1005", "answer 2", "command 1006",
                                     "command 1011", "command 3777", "command 3000", "print count"},
            0);
        QCOMPARE(run.exit_code, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("count: 12")));
        QVERIFY(QFile::exists(dir.filePath("NUOVA.dat")) &&
                QFile::exists(dir.filePath("seno2.dat")));
    }

    // Warnings after which the command carried on, or that changed nothing the user asked for,
    // let the script run on to its end.
    void notices_let_the_script_run_on_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("message");
        QTest::newRow("a report that is not there")
            << QStringList{"command 6668"} << "message: Quilmor: Impossibile aprire il file!";
        QTest::newRow("a series read in part")
            << QStringList{"add MISTO.DAT", "select MISTO.DAT"}
            << "message: Quilmor: Il file MISTO.DAT non contiene solo dati numerici: non è "
               "possibile caricarlo integralmente!";
        QTest::newRow("a refused transformation")
            << QStringList{"answer 5", "command 1020", "answer 1", "command 1053", "command 1022"}
            << "message:  : Nella serie vi sono dei valori nulli! Non è possibile calcolare il "
               "reciproco!";
    }

    void notices_let_the_script_run_on()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, message);
        QTemporaryDir dir;
        copy_data_into(dir.path());
        QFile mixed(dir.filePath(QStringLiteral("MISTO.DAT")));
        QVERIFY(mixed.open(QIODevice::WriteOnly));
        mixed.write("1\n2\nx\n4\n");
        mixed.close();
        const Run run = run_program(dir.path(), statements + QStringList{"print count"}, 0);
        QCOMPARE(run.exit_code, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY2(run.out.contains(message + u'\n'), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("count: ")));
    }

    // Names holding a line end, a carriage return, a tab or a backslash are printed with escapes:
    // one line per entry, none forged.
    void print_escapes_control_characters()
    {
        QTemporaryDir dir;
        for (const QString& name :
             {QStringLiteral("a\nfiles[9]: forged\r.dat"), QStringLiteral("t\tb\\.dat")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1\n2\n");
        }
        const Run run =
            run_program(dir.path(), {"print files", "add \"t\tb\\.dat\"", "print selection"}, 0);
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out, QStringLiteral("files[0]: a\\nfiles[9]: forged\\r.dat\n"
                                         "files[1]: t\\tb\\\\.dat\n"
                                         "selection[0]: t\\tb\\\\.dat\n"
                                         "selected: -1\n"));
    }
};

QTEST_GUILESS_MAIN(TestBatchFailures)
#include "test_batch_failures.moc"
