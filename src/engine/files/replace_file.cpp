// Temporary-file-and-rename replacement of files, on POSIX.
#include "files/replace_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quilmor {

namespace {

// Symbolic links are followed at most this many times, as the kernel does when opening a file.
constexpr int link_limit = 40;
constexpr char temporary_suffix[] = ".tmp-XXXXXX";
constexpr std::size_t temporary_suffix_length = sizeof temporary_suffix - 1;

bool write_all(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file that `path` names once every symbolic link on its last component is followed; it
// need not exist (a link may name a file still to be made). Empty when the links go round.
std::string link_target(const std::string& path)
{
    std::string current = path;
    for (int i = 0; i < link_limit; ++i) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return {};
        const std::string named(target.data(), static_cast<std::size_t>(n));
        if (named.starts_with('/') || current.find('/') == std::string::npos)
            current = named;
        else
            current = folder_of(current) + "/" + named;
    }
    return {};
}

// A file written under a temporary name beside the file it is to replace.
struct StagedFile {
    std::string target;
    std::string temporary;
};

// Writes `bytes` to a new temporary file beside `path`'s target, with the permissions the
// target is to have. Answers false, leaving nothing behind, when any step fails.
bool stage(const std::string& path, std::string_view bytes, StagedFile& staged)
{
    if (path.empty())
        return false;
    staged.target = link_target(path);
    if (staged.target.empty())
        return false;
    const std::string folder = folder_of(staged.target);

    struct stat old {};
    const bool exists = ::stat(staged.target.c_str(), &old) == 0;
    // Only a regular file is replaced, so that no rename can fail once every file is written.
    if (exists && (!S_ISREG(old.st_mode) ||
                   ::faccessat(AT_FDCWD, staged.target.c_str(), W_OK, AT_EACCESS) != 0))
        return false;
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // The temporary name is the target's own, shortened so that its suffix fits the limit.
    const std::size_t slash = staged.target.rfind('/');
    const std::size_t base_start = slash == std::string::npos ? 0 : slash + 1;
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t name_max = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    std::size_t base_length = staged.target.size() - base_start;
    if (base_length + temporary_suffix_length > name_max)
        base_length = name_max > temporary_suffix_length ? name_max - temporary_suffix_length : 0;
    staged.temporary = staged.target.substr(0, base_start + base_length) + temporary_suffix;

    // From here on nothing allocates, so the temporary file is always removed on a failure.
    const int fd = ::mkstemp(staged.temporary.data());
    if (fd < 0) {
        staged.temporary.clear();
        return false;
    }
    bool ok = write_all(fd, bytes);
    if (ok && exists) {
        // A replaced file keeps its owner and group where the user may give them (the superuser
        // may); otherwise the new file is the user's own, as any file the user makes.
        struct stat made {};
        if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0)
            errno = 0;
    }
    // After the change of owner, which clears the set-id bits.
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(staged.temporary.c_str());
        staged.temporary.clear();
    }
    return ok;
}

} // namespace

bool replace_file(const std::string& path, std::string_view bytes)
{
    const FileContents file{path, bytes};
    return replace_files(std::span(&file, 1)) < 0;
}

int replace_files(std::span<const FileContents> files)
{
    std::vector<StagedFile> staged(files.size());
    int failed = -1;
    for (std::size_t i = 0; i < files.size() && failed < 0; ++i)
        if (!stage(files[i].path, files[i].bytes, staged[i]))
            failed = static_cast<int>(i);
    // Every new file is complete before the first is put in place.
    for (std::size_t i = 0; i < files.size() && failed < 0; ++i)
        if (::rename(staged[i].temporary.c_str(), staged[i].target.c_str()) != 0)
            failed = static_cast<int>(i);
        else
            staged[i].temporary.clear();
    for (const StagedFile& file : staged)
        if (!file.temporary.empty())
            ::unlink(file.temporary.c_str());
    return failed;
}

} // namespace quilmor
