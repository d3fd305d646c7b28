// What the test programs share for files: their bytes read and written as they are, and a piece
// of code run in a child process with a small file size limit, so that a write past it fails for
// real rather than through a mock (support/memory_limit.h does the same for memory).
#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quilmor {

// The whole file; empty when it cannot be read.
inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string read_bytes(const QString& path)
{
    return read_bytes(QFile::encodeName(path).toStdString());
}

inline std::string read_bytes(const char* path)
{
    return read_bytes(std::string(path));
}

// Replaces the file with `bytes`, no line end translated.
inline void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline void write_bytes(const QString& path, const std::string& bytes)
{
    write_bytes(QFile::encodeName(path).toStdString(), bytes);
}

inline void write_bytes(const char* path, const std::string& bytes)
{
    write_bytes(std::string(path), bytes);
}

// Runs `work` (answering an exit status) in a child process whose file size limit is `limit`
// bytes: SIGXFSZ is ignored, so a write past the limit gets EFBIG. Answers the child's exit
// status, -1 when it did not exit.
template <class F> int exit_status_with_file_limit(rlim_t limit, F work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        _exit(work());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same for `work` answering success: whether it answered true in the child.
template <class F> bool in_child_with_file_limit(rlim_t limit, F work)
{
    return exit_status_with_file_limit(limit, [&work] { return work() ? 0 : 1; }) == 0;
}

// Runs `work` (answering an exit status) in a child process as a user who owns none of the test's
// files: when the tests run as the superuser, the child takes the user and group "nobody"
// (65534), for whom the permission bits hold; otherwise it stays the same user. Answers the
// child's exit status, -1 when it did not exit or could not change user.
template <class F> int exit_status_as_ordinary_user(F work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            const gid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(255);
        }
        _exit(work());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

} // namespace quilmor
