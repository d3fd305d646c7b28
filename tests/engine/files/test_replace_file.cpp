// Replacing files: links written through, permissions kept, protected files refused, long
// names, and sets of files that are replaced together or not at all, with real failures in
// child processes (a file size limit, another user).
#include "files/replace_file.h"

#include "support/file_checks.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The names in the folder, so that a temporary file left behind shows.
QStringList names_in(const QTemporaryDir& dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                   QDir::Name);
}

std::string path_in(const QTemporaryDir& dir, const std::string& name)
{
    return QFile::encodeName(dir.path()).toStdString() + "/" + name;
}

// Runs `work` in a child process whose ending signals have their default action before
// remove_pending_files_on_signals takes them; answers the signal that ended the child, 0 when it
// exited instead.
template <class F> int signal_ending_child(F work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (const int s : {SIGINT, SIGTERM, SIGHUP})
            std::signal(s, SIG_DFL);
        remove_pending_files_on_signals();
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

class TestReplaceFile : public QObject {
    Q_OBJECT

  private slots:
    void keeps_permission_bits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0640") << 0640;
        QTest::newRow("0600") << 0600;
        QTest::newRow("0755") << 0755;
    }

    void keeps_permission_bits()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const std::string path = path_in(dir, "a.dat");
        write_bytes(path, "old\r\n");
        QCOMPARE(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
        QVERIFY(replace_file(path, "new\r\n"));
        QCOMPARE(read_bytes(path), std::string("new\r\n"));
        QCOMPARE(static_cast<int>(mode_of(path)), mode);
    }

    // A link is written through to the file it names, wherever that is; the link stays a link.
    void writes_through_symbolic_links_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("target_exists");
        QTest::newRow("absolute link") << false << true;
        QTest::newRow("relative link") << true << true;
        QTest::newRow("link to a file still to be made") << true << false;
    }

    void writes_through_symbolic_links()
    {
        QFETCH(bool, relative);
        QFETCH(bool, target_exists);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("data"));
        const std::string target = path_in(dir, "data/real.dat");
        const std::string link = path_in(dir, "link.dat");
        if (target_exists)
            write_bytes(target, "old\r\n");
        QCOMPARE(::symlink(relative ? "data/real.dat" : target.c_str(), link.c_str()), 0);

        QVERIFY(replace_file(link, "new\r\n"));
        QVERIFY(is_link(link));
        QCOMPARE(read_bytes(target), std::string("new\r\n"));
        QCOMPARE(names_in(dir), QStringList({"data", "link.dat"}));
        QCOMPARE(QDir(dir.filePath("data")).entryList(QDir::Files), QStringList({"real.dat"}));
    }

    void refuses_links_that_go_round()
    {
        QTemporaryDir dir;
        const std::string a = path_in(dir, "a.dat");
        const std::string b = path_in(dir, "b.dat");
        QCOMPARE(::symlink("b.dat", a.c_str()), 0);
        QCOMPARE(::symlink("a.dat", b.c_str()), 0);
        QVERIFY(!replace_file(a, "new\r\n"));
        QVERIFY(is_link(a) && is_link(b));
        QCOMPARE(names_in(dir), QStringList({"a.dat", "b.dat"}));
    }

    // Names up to the limit of 255 bytes are written and replaced, the temporary name shortened.
    void long_names_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("245 bytes") << 245;
        QTest::newRow("250 bytes") << 250;
        QTest::newRow("255 bytes") << 255;
    }

    void long_names()
    {
        QFETCH(int, length);
        QTemporaryDir dir;
        const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'n') + ".dat";
        const std::string path = path_in(dir, name);
        QVERIFY(replace_file(path, "1\r\n"));
        QVERIFY(replace_file(path, "2\r\n"));
        QCOMPARE(read_bytes(path), std::string("2\r\n"));
        QCOMPARE(names_in(dir), QStringList({QString::fromStdString(name)}));
        QVERIFY(!replace_file(path_in(dir, std::string(256, 'n')), "1\r\n"));
        QCOMPARE(names_in(dir).size(), 1);
    }

    // A file the user may not write is not replaced, although the folder would allow the rename;
    // a writable file in the same folder is, so the refusal is the file's own.
    void refuses_files_the_user_may_not_write()
    {
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const std::string locked = path_in(dir, "locked.dat");
        const std::string open = path_in(dir, "open.dat");
        write_bytes(locked, "old\r\n");
        write_bytes(open, "old\r\n");
        QCOMPARE(::chmod(locked.c_str(), 0444), 0);
        QCOMPARE(::chmod(open.c_str(), 0666), 0);

        QCOMPARE(exit_status_as_ordinary_user([&] {
                     return (replace_file(locked, "new\r\n") ? 1 : 0) |
                            (replace_file(open, "new\r\n") ? 0 : 2);
                 }),
                 0);
        QCOMPARE(read_bytes(locked), std::string("old\r\n"));
        QCOMPARE(mode_of(locked), mode_t(0444));
        QCOMPARE(read_bytes(open), std::string("new\r\n"));
        QCOMPARE(names_in(dir), QStringList({"locked.dat", "open.dat"}));
    }

    void refuses_what_is_not_a_regular_file()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder.dat"));
        QVERIFY(!replace_file(path_in(dir, "folder.dat"), "new\r\n"));
        QVERIFY(QFileInfo(dir.filePath("folder.dat")).isDir());
        QCOMPARE(names_in(dir), QStringList({"folder.dat"}));
    }

    // Past the file size limit the write fails (SIGXFSZ ignored, as the program does): the old
    // file stays and no temporary file is left.
    void file_size_limit_keeps_old_file()
    {
        QTemporaryDir dir;
        const std::string path = path_in(dir, "a.dat");
        write_bytes(path, "old\r\n");
        const std::string big(1 << 16, 'x');
        QVERIFY(!in_child_with_file_limit(4096, [&] { return replace_file(path, big); }));
        QCOMPARE(read_bytes(path), std::string("old\r\n"));
        QCOMPARE(names_in(dir), QStringList({"a.dat"}));
    }

    // A set of files is replaced together: when any file cannot be written (the disk fills after
    // the first, or a later one is refused), every old file stays as it was.
    void set_is_replaced_together_data()
    {
        QTest::addColumn<int>("failure"); // 0 none, 1 file size limit, 2 a folder in the way
        QTest::addColumn<int>("failed");
        QTest::newRow("all written") << 0 << -1;
        QTest::newRow("disk fills at the second file") << 1 << 1;
        QTest::newRow("third is a folder") << 2 << 2;
    }

    void set_is_replaced_together()
    {
        QFETCH(int, failure);
        QFETCH(int, failed);
        QTemporaryDir dir;
        const std::vector<std::string> names = {"Quilmor.txt", "QLstima.dat", "QLresid.dat"};
        for (const std::string& name : names)
            write_bytes(path_in(dir, name), "old " + name);
        if (failure == 2) {
            QVERIFY(QFile::remove(dir.filePath("QLresid.dat")));
            QVERIFY(QDir(dir.path()).mkdir("QLresid.dat"));
        }
        const std::string small = "report\r\n";
        const std::string big(1 << 15, '7');
        const std::vector<FileContents> files = {
            {path_in(dir, names[0]), small},
            {path_in(dir, names[1]), big},
            {path_in(dir, names[2]), small},
        };
        const int status = exit_status_with_file_limit(failure == 1 ? 4096 : RLIM_INFINITY,
                                                       [&] { return replace_files(files) + 1; });
        QCOMPARE(status, failed + 1);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (failure == 2 && i == 2)
                continue;
            const std::string bytes = read_bytes(path_in(dir, names[i]));
            QCOMPARE(bytes, failed < 0 ? std::string(files[i].bytes) : "old " + names[i]);
        }
        QCOMPARE(names_in(dir), QStringList({"QLresid.dat", "QLstima.dat", "Quilmor.txt"}));
    }

    // A signal that ends the program while a set is being written removes every temporary file
    // and leaves every old file as it was, then ends the program as it would have.
    void ending_signal_removes_temporary_files_data()
    {
        QTest::addColumn<int>("signal_number");
        QTest::addColumn<bool>("mid_file"); // while the second file is half written, or after it
        QTest::newRow("SIGINT in a file") << int(SIGINT) << true;
        QTest::newRow("SIGTERM in a file") << int(SIGTERM) << true;
        QTest::newRow("SIGHUP in a file") << int(SIGHUP) << true;
        QTest::newRow("SIGTERM between files") << int(SIGTERM) << false;
    }

    void ending_signal_removes_temporary_files()
    {
        QFETCH(int, signal_number);
        QFETCH(bool, mid_file);
        QTemporaryDir dir;
        const std::vector<std::string> names = {"A.DAT", "B.DAT", "C.DAT"};
        write_bytes(path_in(dir, names[0]), "old A");
        write_bytes(path_in(dir, names[2]), "old C");
        const std::string piece(1 << 17, '1');
        std::vector<FileProducer> files;
        for (std::size_t i = 0; i < names.size(); ++i)
            files.push_back({path_in(dir, names[i]), [&, i](const ContentsWriter& write) {
                                 if (!write(piece))
                                     return false;
                                 if (i == 1 && mid_file)
                                     ::raise(signal_number);
                                 return write(piece);
                             }});
        const int ended = signal_ending_child([&] {
            replace_files(files, [&](std::size_t i) {
                if (i == 1 && !mid_file)
                    ::raise(signal_number);
            });
        });
        QCOMPARE(ended, signal_number);
        QCOMPARE(read_bytes(path_in(dir, names[0])), std::string("old A"));
        QCOMPARE(read_bytes(path_in(dir, names[2])), std::string("old C"));
        QCOMPARE(names_in(dir), QStringList({"A.DAT", "C.DAT"}));
    }

    // A signal the process ignores stays ignored: the set is written as if none had come.
    void ignored_signal_stays_ignored()
    {
        QTemporaryDir dir;
        const std::string path = path_in(dir, "A.DAT");
        const std::vector<FileProducer> files = {{path, [](const ContentsWriter& write) {
                                                      ::raise(SIGHUP);
                                                      return write("new");
                                                  }}};
        const int ended = signal_ending_child([&] {
            std::signal(SIGHUP, SIG_IGN);
            remove_pending_files_on_signals();
            _exit(replace_files(files) == -1 ? 0 : 1);
        });
        QCOMPARE(ended, 0);
        QCOMPARE(read_bytes(path), std::string("new"));
    }
};

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "test_replace_file.moc"
