// Tests of the series file format, safe file replacement and C-locale formatting.
#include "files/c_format.h"
#include "files/replace_file.h"

#include <QtTest>

#include <clocale>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quilmor;

namespace {

std::string read_bytes(const std::string& path)
{
    // Binary mode keeps "\r\n" as stored; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs `write` in a child process whose file size limit is `limit` bytes, so a write past it
// fails for real (SIGXFSZ ignored, write() gets EFBIG). Answers the child's result.
template <class F> bool in_child_with_file_limit(rlim_t limit, F write)
{
    // The limit and the ignored signal are set after the fork, so they never reach the test
    // process itself.
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        // _exit skips destructors and exit handlers, so the child does not remove the parent's
        // QTemporaryDir.
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as false, just like a `write` that answers false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void replace_file_replaces_whole_contents()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.dat").toStdString();
        QVERIFY(replace_file(path, "first\r\n"));
        // Shorter than the first contents (3 bytes against 7), so a leftover tail would show.
        QVERIFY(replace_file(path, "2\r\n"));
        QCOMPARE(read_bytes(path), std::string("2\r\n"));
        // A temporary file left beside the target would make this 2.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void failed_write_keeps_old_file()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.dat").toStdString();
        QVERIFY(replace_file(path, "old\r\n"));
        const std::string big(1 << 16, 'x');
        // The child works on the same folder on disk, so the checks below see what its failed
        // attempt left; 65536 bytes cannot fit in 1024.
        QVERIFY(!in_child_with_file_limit(1024, [&] { return replace_file(path, big); }));
        QCOMPARE(read_bytes(path), std::string("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void unwritable_folder_fails()
    {
        QVERIFY(!replace_file("/nonexistent-folder/a.dat", "1\r\n"));
        QVERIFY(!replace_file("", "1\r\n"));
    }

    void c_format_ignores_process_locale()
    {
        // Italian writes the decimal mark as a comma, so locale-dependent formatting would give
        // "1,500000".
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (scripts/setup.sh generates it)");
        QCOMPARE(c_format("%f", 1.5), std::string("1.500000"));
        std::string s = "x=";
        // "-1.2300e-04" has 11 characters, so width 12 adds one space; the 300-character string
        // makes the appended text 313 long.
        c_append(s, "%12.4e|%s", -0.000123, std::string(300, 'y').c_str());
        QCOMPARE(s, "x= -1.2300e-04|" + std::string(300, 'y'));
        // The locale belongs to the whole process, so it is set back for whatever runs next.
        std::setlocale(LC_ALL, "C");
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
