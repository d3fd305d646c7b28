// Replacing files: links written through, permissions kept, protected files refused, long
// names, and sets of files that are replaced together or not at all, with real failures in
// child processes (a file size limit, another user); sets of files made in pieces on several
// threads, whose pieces land in order.
#include "files/replace_file.h"

#include "support/file_checks.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

// The text of piece k of file i in the sets made in pieces: lengths that differ from piece to
// piece, and the numbers of both, so that a piece out of place or twice shows.
std::string piece_text(std::size_t i, std::size_t k)
{
    return std::to_string(i) + ":" + std::to_string(k) + std::string((k * 37 + i * 11) % 300, 'x') +
           "\r\n";
}

// A set of `count` files named F0.DAT ... in `dir`, file i of pieces(i) pieces of piece_text.
std::vector<FileInPieces> files_in_pieces(const QTemporaryDir& dir, std::size_t count,
                                          std::size_t (*pieces)(std::size_t))
{
    std::vector<FileInPieces> files;
    for (std::size_t i = 0; i < count; ++i)
        files.push_back({path_in(dir, "F" + std::to_string(i) + ".DAT"), pieces(i),
                         [i](std::size_t k, std::string& text) {
                             text = piece_text(i, k);
                             return true;
                         }});
    return files;
}

// What file i holds once written: its pieces in order.
std::string whole_text(std::size_t i, std::size_t pieces)
{
    std::string text;
    for (std::size_t k = 0; k < pieces; ++k)
        text += piece_text(i, k);
    return text;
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

    // The pieces of every file land in order whatever the threads and however the pieces fall
    // among them; `written` is told every file once, in order, on the calling thread; a new
    // file gets the permissions of a plain one, a replaced one keeps its own.
    void pieces_land_in_order_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("pieces"); // -1: file i has i pieces (the first none)
        QTest::newRow("one thread, one long file") << 1 << 1 << 200;
        QTest::newRow("three threads, three long files") << 3 << 3 << 150;
        QTest::newRow("sixteen threads, one piece each") << 16 << 40 << 1;
        QTest::newRow("sixteen threads, 0 to 29 pieces") << 16 << 30 << -1;
    }

    void pieces_land_in_order()
    {
        QFETCH(int, threads);
        QFETCH(int, files);
        QFETCH(int, pieces);
        static int fixed_pieces = 0;
        fixed_pieces = pieces;
        const auto count = [](std::size_t i) {
            return fixed_pieces < 0 ? i : static_cast<std::size_t>(fixed_pieces);
        };
        QTemporaryDir dir;
        const std::string kept = path_in(dir, "F0.DAT");
        write_bytes(kept, "old\r\n");
        QCOMPARE(::chmod(kept.c_str(), 0640), 0);
        const std::vector<FileInPieces> set =
            files_in_pieces(dir, static_cast<std::size_t>(files), +count);

        std::vector<std::size_t> told;
        bool all_on_caller = true;
        const std::thread::id caller = std::this_thread::get_id();
        QCOMPARE(replace_files_in_parallel(set, static_cast<std::size_t>(threads),
                                           [&](std::size_t i) {
                                               told.push_back(i);
                                               all_on_caller = all_on_caller &&
                                                               std::this_thread::get_id() == caller;
                                           }),
                 -1);
        QVERIFY(all_on_caller);
        QCOMPARE(told.size(), set.size());
        const mode_t mask = ::umask(0);
        ::umask(mask);
        for (std::size_t i = 0; i < set.size(); ++i) {
            QCOMPARE(told[i], i);
            QCOMPARE(read_bytes(set[i].path), whole_text(i, count(i)));
            QCOMPARE(mode_of(set[i].path), i == 0 ? mode_t(0640) : mode_t(0666 & ~mask));
        }
        QCOMPARE(names_in(dir).size(), files);
    }

    // Files are opened a few at a time: a set of many more files than the process may hold open
    // is written whole.
    void more_files_than_may_be_open()
    {
        QTemporaryDir dir;
        const std::vector<FileInPieces> set =
            files_in_pieces(dir, 300, [](std::size_t i) { return i % 4; });
        const pid_t pid = fork();
        if (pid == 0) {
            const rlimit rl{64, 64};
            setrlimit(RLIMIT_NOFILE, &rl);
            _exit(replace_files_in_parallel(set, 16) == -1 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        for (std::size_t i = 0; i < set.size(); ++i)
            QCOMPARE(read_bytes(set[i].path), whole_text(i, i % 4));
        QCOMPARE(names_in(dir).size(), 300);
    }

    // A set made in pieces is replaced together: a write past the disk's room, a folder in the
    // way, a piece that cannot be made or memory that runs short while one is made leave every
    // old file as it was and no temporary file; the failure is told by the file's index, memory
    // by its exception.
    void parallel_set_is_replaced_together_data()
    {
        QTest::addColumn<int>("failure"); // 1 file size limit, 2 folder, 3 false, 4 bad_alloc
        QTest::addColumn<int>("failed");
        QTest::newRow("disk fills in the second file") << 1 << 1;
        QTest::newRow("third is a folder") << 2 << 2;
        QTest::newRow("a piece of the second cannot be made") << 3 << 1;
        QTest::newRow("memory runs short in the third") << 4 << -2;
    }

    void parallel_set_is_replaced_together()
    {
        QFETCH(int, failure);
        QFETCH(int, failed);
        QTemporaryDir dir;
        const std::vector<std::string> names = {"A.DAT", "B.DAT", "C.DAT", "D.DAT"};
        for (const std::string& name : names)
            write_bytes(path_in(dir, name), "old " + name);
        if (failure == 2) {
            QVERIFY(QFile::remove(dir.filePath("C.DAT")));
            QVERIFY(QDir(dir.path()).mkdir("C.DAT"));
        }
        std::vector<FileInPieces> files;
        for (std::size_t i = 0; i < names.size(); ++i)
            files.push_back({path_in(dir, names[i]), i == 0 ? 1u : 40u,
                             [i, failure](std::size_t k, std::string& text) {
                                 if (failure == 3 && i == 1 && k == 20)
                                     return false;
                                 if (failure == 4 && i == 2 && k == 30)
                                     throw std::bad_alloc();
                                 // Past the limit only in the second file.
                                 if (failure == 1)
                                     text = i == 1 ? std::string(1024, '7') : "1\r\n";
                                 else
                                     text = piece_text(i, k);
                                 return true;
                             }});
        const int status = exit_status_with_file_limit(failure == 1 ? 8192 : RLIM_INFINITY, [&] {
            try {
                return replace_files_in_parallel(files, 8) + 1;
            } catch (const std::bad_alloc&) {
                return 100;
            }
        });
        QCOMPARE(status, failed == -2 ? 100 : failed + 1);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (failure != 2 || i != 2)
                QCOMPARE(read_bytes(path_in(dir, names[i])), "old " + names[i]);
        QCOMPARE(names_in(dir), QStringList({"A.DAT", "B.DAT", "C.DAT", "D.DAT"}));
    }

    // An ending signal on any thread while a set made in pieces is written removes every
    // temporary file and leaves every old file; so does one at the calling thread between files.
    void ending_signal_in_a_piece_removes_temporary_files_data()
    {
        QTest::addColumn<int>("signal_number");
        QTest::addColumn<bool>("in_piece");
        QTest::newRow("SIGINT in a piece") << int(SIGINT) << true;
        QTest::newRow("SIGTERM once the first file is written") << int(SIGTERM) << false;
    }

    void ending_signal_in_a_piece_removes_temporary_files()
    {
        QFETCH(int, signal_number);
        QFETCH(bool, in_piece);
        QTemporaryDir dir;
        const std::vector<std::string> names = {"A.DAT", "B.DAT", "C.DAT"};
        write_bytes(path_in(dir, names[0]), "old A");
        write_bytes(path_in(dir, names[2]), "old C");
        std::vector<FileInPieces> files;
        for (std::size_t i = 0; i < names.size(); ++i)
            files.push_back({path_in(dir, names[i]), 30, [&, i](std::size_t k, std::string& text) {
                                 if (in_piece && i == 1 && k == 15)
                                     ::raise(signal_number);
                                 text = std::string(1 << 14, '1');
                                 return true;
                             }});
        const int ended = signal_ending_child([&] {
            replace_files_in_parallel(files, 4, [&](std::size_t i) {
                if (i == 0 && !in_piece)
                    ::raise(signal_number);
            });
        });
        QCOMPARE(ended, signal_number);
        QCOMPARE(read_bytes(path_in(dir, names[0])), std::string("old A"));
        QCOMPARE(read_bytes(path_in(dir, names[2])), std::string("old C"));
        QCOMPARE(names_in(dir), QStringList({"A.DAT", "C.DAT"}));
    }
};

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "test_replace_file.moc"
