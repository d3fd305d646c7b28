// Temporary-file-and-rename replacement of files, on POSIX.
#include "files/replace_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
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

// The sets being replaced, as the signal handler sees them: for each file the temporary name
// while one is on disk (null otherwise) and the target; `committing` once every file of the set
// is written and they are being renamed into place.
struct PendingSet {
    explicit PendingSet(std::size_t n)
        : count(n), temporaries(new std::atomic<const char*>[n]),
          targets(new std::atomic<const char*>[n])
    {
        for (std::size_t i = 0; i < n; ++i) {
            temporaries[i].store(nullptr);
            targets[i].store(nullptr);
        }
    }
    std::size_t count;
    std::unique_ptr<std::atomic<const char*>[]> temporaries;
    std::unique_ptr<std::atomic<const char*>[]> targets;
    std::atomic<bool> committing{false};
};

constexpr std::size_t pending_slots = 16;
std::array<std::atomic<PendingSet*>, pending_slots> pending_sets{};

// Holds a set in a free slot while it is replaced; a set that finds no free slot is replaced
// all the same, only without the signals' clean-up.
class PendingRegistration {
  public:
    explicit PendingRegistration(PendingSet& set)
    {
        for (std::atomic<PendingSet*>& slot : pending_sets) {
            PendingSet* expected = nullptr;
            if (slot.compare_exchange_strong(expected, &set)) {
                slot_ = &slot;
                break;
            }
        }
    }
    ~PendingRegistration()
    {
        if (slot_ != nullptr)
            slot_->store(nullptr);
    }
    PendingRegistration(const PendingRegistration&) = delete;
    PendingRegistration& operator=(const PendingRegistration&) = delete;

  private:
    std::atomic<PendingSet*>* slot_ = nullptr;
};

constexpr std::array<int, 3> ending_signals = {SIGINT, SIGTERM, SIGHUP};

// Only calls that are safe in a signal handler: unlink, rename, sigaction, raise.
void finish_pending_sets(int signal_number)
{
    const int saved_errno = errno;
    for (std::atomic<PendingSet*>& slot : pending_sets) {
        PendingSet* set = slot.load();
        if (set == nullptr)
            continue;
        const bool commit = set->committing.load();
        for (std::size_t i = 0; i < set->count; ++i) {
            const char* temporary = set->temporaries[i].load();
            if (temporary == nullptr)
                continue;
            if (commit)
                ::rename(temporary, set->targets[i].load());
            else
                ::unlink(temporary);
        }
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number); // delivered once the handler returns, with the default action
    errno = saved_errno;
}

// Writes through a buffer to a file descriptor.
class BufferedFile {
  public:
    BufferedFile(int fd, std::vector<char>& buffer) : fd_(fd), buffer_(buffer) {}
    bool write(std::string_view piece)
    {
        if (!ok_)
            return false;
        if (used_ + piece.size() > buffer_.size()) {
            ok_ = flush();
            if (ok_ && piece.size() >= buffer_.size())
                return ok_ = write_all(fd_, piece);
        }
        if (ok_) {
            piece.copy(buffer_.data() + used_, piece.size());
            used_ += piece.size();
        }
        return ok_;
    }
    bool flush()
    {
        const bool done = write_all(fd_, std::string_view(buffer_.data(), used_));
        used_ = 0;
        return done;
    }
    bool ok() const { return ok_; }

  private:
    int fd_;
    std::vector<char>& buffer_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// Writes the contents of `produce` to a new temporary file beside `path`'s target, with the
// permissions the target is to have, naming it in `set` at `index` while it is on disk. Answers
// false, leaving nothing behind, when any step fails; an exception of `produce` is passed on,
// the temporary file removed.
bool stage(const std::string& path, const std::function<bool(const ContentsWriter&)>& produce,
           std::vector<char>& buffer, StagedFile& staged, PendingSet& set, std::size_t index)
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

    set.targets[index].store(staged.target.c_str());
    set.temporaries[index].store(staged.temporary.c_str());
    const int fd = ::mkstemp(staged.temporary.data());
    if (fd < 0) {
        set.temporaries[index].store(nullptr);
        staged.temporary.clear();
        return false;
    }
    BufferedFile file(fd, buffer);
    bool ok = false;
    try {
        ok = produce([&file](std::string_view piece) { return file.write(piece); }) && file.ok() &&
             file.flush();
    } catch (...) {
        ::close(fd);
        ::unlink(staged.temporary.c_str());
        set.temporaries[index].store(nullptr);
        staged.temporary.clear();
        throw;
    }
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
        set.temporaries[index].store(nullptr);
        staged.temporary.clear();
    }
    return ok;
}

// Removes the temporary files still on disk, also when an exception leaves replace_files.
class StagedCleanup {
  public:
    StagedCleanup(std::vector<StagedFile>& staged, PendingSet& set) : staged_(staged), set_(set) {}
    ~StagedCleanup()
    {
        for (std::size_t i = 0; i < staged_.size(); ++i)
            if (!staged_[i].temporary.empty()) {
                ::unlink(staged_[i].temporary.c_str());
                set_.temporaries[i].store(nullptr);
            }
    }
    StagedCleanup(const StagedCleanup&) = delete;
    StagedCleanup& operator=(const StagedCleanup&) = delete;

  private:
    std::vector<StagedFile>& staged_;
    PendingSet& set_;
};

} // namespace

bool replace_file(const std::string& path, std::string_view bytes)
{
    const FileContents file{path, bytes};
    return replace_files(std::span(&file, 1)) < 0;
}

int replace_files(std::span<const FileContents> files)
{
    std::vector<FileProducer> producers;
    producers.reserve(files.size());
    for (const FileContents& file : files) {
        const std::string_view bytes = file.bytes;
        producers.push_back(
            {file.path, [bytes](const ContentsWriter& write) { return write(bytes); }});
    }
    return replace_files(producers);
}

int replace_files(std::span<const FileProducer> files,
                  const std::function<void(std::size_t)>& written)
{
    std::vector<StagedFile> staged(files.size());
    PendingSet set(files.size());
    const PendingRegistration registration(set);
    const StagedCleanup cleanup(staged, set);
    std::vector<char> buffer(std::size_t{1} << 16);
    int failed = -1;
    for (std::size_t i = 0; i < files.size() && failed < 0; ++i) {
        if (!stage(files[i].path, files[i].produce, buffer, staged[i], set, i))
            failed = static_cast<int>(i);
        else if (written)
            written(i);
    }
    // Every new file is complete before the first is put in place.
    if (failed < 0)
        set.committing.store(true);
    for (std::size_t i = 0; i < files.size() && failed < 0; ++i)
        if (::rename(staged[i].temporary.c_str(), staged[i].target.c_str()) != 0) {
            failed = static_cast<int>(i);
        } else {
            set.temporaries[i].store(nullptr);
            staged[i].temporary.clear();
        }
    return failed;
}

void remove_pending_files_on_signals()
{
    for (const int signal_number : ending_signals) {
        struct sigaction old {};
        if (::sigaction(signal_number, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
            old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = finish_pending_sets;
        sigemptyset(&action.sa_mask);
        for (const int other : ending_signals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal_number, &action, nullptr);
    }
}

} // namespace quilmor
