// Temporary-file-and-rename replacement of files, on POSIX.
#include "files/replace_file.h"

#include "threads/run_parts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

// Writes `bytes` at `offset` of the file open at `fd`.
bool write_all_at(int fd, std::string_view bytes, std::int64_t offset)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::pwrite(fd, p, left, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        offset += n;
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
    bool exists = false; // the target is there, with these attributes
    struct stat old {};
    mode_t mode = 0; // the permissions the new file takes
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

// The permissions a plainly created file gets: 0666 less the umask (read once, on the calling
// thread, before any file of a set is made: the umask is the process's own).
mode_t new_file_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes a new temporary file beside `path`'s target, naming it in `set` at `index` while it is
// on disk, and notes the permissions the target is to have. Answers its descriptor, or -1 when
// the target may not be replaced or no file could be made (nothing is left behind then).
int open_staged(const std::string& path, mode_t new_mode, StagedFile& staged, PendingSet& set,
                std::size_t index)
{
    if (path.empty())
        return -1;
    staged.target = link_target(path);
    if (staged.target.empty())
        return -1;
    const std::string folder = folder_of(staged.target);

    staged.exists = ::stat(staged.target.c_str(), &staged.old) == 0;
    // Only a regular file is replaced, so that no rename can fail once every file is written.
    if (staged.exists && (!S_ISREG(staged.old.st_mode) ||
                          ::faccessat(AT_FDCWD, staged.target.c_str(), W_OK, AT_EACCESS) != 0))
        return -1;
    staged.mode = staged.exists ? staged.old.st_mode & 07777 : new_mode;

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
    }
    return fd;
}

// Removes the temporary file of `staged`, if it is on disk.
void discard_staged(StagedFile& staged, PendingSet& set, std::size_t index)
{
    if (staged.temporary.empty())
        return;
    ::unlink(staged.temporary.c_str());
    set.temporaries[index].store(nullptr);
    staged.temporary.clear();
}

// Ends the writing of the temporary file open at `fd`, whose contents are complete when
// `written`: gives it the target's owner, group and permissions, puts it on the disk and closes
// it. Answers whether it is ready to be renamed; otherwise it is removed.
bool finish_staged(int fd, bool written, StagedFile& staged, PendingSet& set, std::size_t index)
{
    bool ok = written;
    if (ok && staged.exists) {
        // A replaced file keeps its owner and group where the user may give them (the superuser
        // may); otherwise the new file is the user's own, as any file the user makes.
        struct stat made {};
        if (::fstat(fd, &made) == 0 &&
            (made.st_uid != staged.old.st_uid || made.st_gid != staged.old.st_gid) &&
            ::fchown(fd, staged.old.st_uid, staged.old.st_gid) != 0)
            errno = 0;
    }
    // After the change of owner, which clears the set-id bits.
    ok = ok && ::fchmod(fd, staged.mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        discard_staged(staged, set, index);
    return ok;
}

// Writes the contents of `produce` to a new temporary file beside `path`'s target (open_staged,
// finish_staged). Answers false, leaving nothing behind, when any step fails; an exception of
// `produce` is passed on, the temporary file removed.
bool stage(const std::string& path, const std::function<bool(const ContentsWriter&)>& produce,
           mode_t new_mode, std::vector<char>& buffer, StagedFile& staged, PendingSet& set,
           std::size_t index)
{
    const int fd = open_staged(path, new_mode, staged, set, index);
    if (fd < 0)
        return false;
    BufferedFile file(fd, buffer);
    bool ok = false;
    try {
        ok = produce([&file](std::string_view piece) { return file.write(piece); }) && file.ok() &&
             file.flush();
    } catch (...) {
        ::close(fd);
        discard_staged(staged, set, index);
        throw;
    }
    return finish_staged(fd, ok, staged, set, index);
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

// Renames every staged file over its target, once all of them are complete; answers the index
// of the first that could not be renamed, or -1.
int put_in_place(std::vector<StagedFile>& staged, PendingSet& set)
{
    set.committing.store(true);
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (::rename(staged[i].temporary.c_str(), staged[i].target.c_str()) != 0)
            return static_cast<int>(i);
        set.temporaries[i].store(nullptr);
        staged[i].temporary.clear();
    }
    return -1;
}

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
    const mode_t new_mode = new_file_mode();
    int failed = -1;
    for (std::size_t i = 0; i < files.size() && failed < 0; ++i) {
        if (!stage(files[i].path, files[i].produce, new_mode, buffer, staged[i], set, i))
            failed = static_cast<int>(i);
        else if (written)
            written(i);
    }
    return failed < 0 ? put_in_place(staged, set) : failed;
}

int replace_files_in_parallel(std::span<const FileInPieces> files, std::size_t threads,
                              const std::function<void(std::size_t)>& written)
{
    std::vector<StagedFile> staged(files.size());
    PendingSet set(files.size());
    const PendingRegistration registration(set);
    const StagedCleanup cleanup(staged, set);
    const mode_t new_mode = new_file_mode();

    // The pieces of all files, each numbered as item first_item[i] + k for piece k of file i (a
    // file of no pieces is written as one empty piece), are taken up in the order of `order`:
    // a group of files at a time, and within the group the first piece of each, then the second
    // of each... so that the threads write into several files at once (the writes into one file
    // take their turns) while only a few files are open.
    constexpr std::size_t files_together = 8;
    std::vector<std::size_t> first_item(files.size() + 1);
    for (std::size_t i = 0; i < files.size(); ++i)
        first_item[i + 1] = first_item[i] + std::max<std::size_t>(files[i].pieces, 1);
    const std::size_t items = first_item.back();
    struct Piece {
        std::size_t file;
        std::size_t piece;
    };
    std::vector<Piece> order;
    order.reserve(items);
    for (std::size_t group = 0; group < files.size(); group += files_together) {
        const std::size_t end = std::min(files.size(), group + files_together);
        std::size_t most = 0;
        for (std::size_t i = group; i < end; ++i)
            most = std::max(most, first_item[i + 1] - first_item[i]);
        for (std::size_t k = 0; k < most; ++k)
            for (std::size_t i = group; i < end; ++i)
                if (k < first_item[i + 1] - first_item[i])
                    order.push_back({i, k});
    }

    // Where each piece ends in its file, known once it is made and every piece before it is:
    // unknown, or failed when the piece or one before it could not be written (or was not
    // tried), so that no piece waits for one that never comes.
    constexpr std::int64_t unknown = -1, failed_end = -2;
    std::unique_ptr<std::atomic<std::int64_t>[]> ends(new std::atomic<std::int64_t>[items]);
    for (std::size_t j = 0; j < items; ++j)
        ends[j].store(unknown);
    struct FileState {
        int fd = -1;                      // set by the thread that makes piece 0
        std::atomic<std::size_t> left{0}; // pieces not yet written
        std::atomic<bool> complete{false};
    };
    std::unique_ptr<FileState[]> state(new FileState[files.size()]);
    for (std::size_t i = 0; i < files.size(); ++i)
        state[i].left.store(first_item[i + 1] - first_item[i]);

    std::atomic<std::size_t> next_item{0};
    std::atomic<bool> stop{false};
    std::atomic<int> first_failed{INT_MAX};
    const auto fail = [&](std::size_t i) {
        int seen = first_failed.load();
        while (static_cast<int>(i) < seen &&
               !first_failed.compare_exchange_weak(seen, static_cast<int>(i))) {
        }
        stop.store(true);
    };
    const auto publish = [&](std::size_t item, std::int64_t end) {
        ends[item].store(end);
        ends[item].notify_all();
    };
    std::size_t reported = 0; // files told to `written`, on the calling thread only
    const auto report = [&] {
        while (written && reported < files.size() && !stop.load() &&
               state[reported].complete.load())
            written(reported++);
    };

    // Writes piece `piece` of file `i`, item `item`.
    const auto write_piece = [&](std::size_t i, std::size_t piece, std::size_t item,
                                 std::string& text) {
        FileState& file = state[i];
        if (stop.load()) {
            publish(item, failed_end);
            return;
        }
        if (piece == 0) {
            file.fd = open_staged(files[i].path, new_mode, staged[i], set, i);
            if (file.fd < 0) {
                fail(i);
                publish(item, failed_end);
                return;
            }
        }
        text.clear();
        bool made = true;
        try {
            made = files[i].pieces == 0 || files[i].produce(piece, text);
        } catch (...) {
            publish(item, failed_end);
            throw;
        }
        if (!made) {
            fail(i);
            publish(item, failed_end);
            return;
        }
        std::int64_t begin = 0;
        if (piece > 0) {
            std::atomic<std::int64_t>& before = ends[item - 1];
            for (begin = before.load(); begin == unknown; begin = before.load())
                before.wait(unknown);
            if (begin == failed_end) {
                publish(item, failed_end);
                return;
            }
        }
        publish(item, begin + static_cast<std::int64_t>(text.size()));
        if (!write_all_at(file.fd, text, begin)) {
            fail(i);
            return;
        }
        if (file.left.fetch_sub(1) == 1) {
            const int fd = std::exchange(file.fd, -1);
            if (finish_staged(fd, true, staged[i], set, i))
                file.complete.store(true);
            else
                fail(i);
        }
    };

    const std::size_t parts = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(items, 1));
    std::mutex failure_mutex;
    std::exception_ptr failure;
    run_parts(parts, [&](std::size_t part) {
        std::string text;
        for (;;) {
            const std::size_t next = next_item.fetch_add(1);
            if (next >= items)
                break;
            const Piece piece = order[next];
            try {
                write_piece(piece.file, piece.piece, first_item[piece.file] + piece.piece, text);
            } catch (...) {
                {
                    const std::lock_guard lock(failure_mutex);
                    if (!failure)
                        failure = std::current_exception();
                }
                stop.store(true);
            }
            if (part == 0)
                report();
        }
    });
    // The files left unfinished by a failure are closed; the clean-up removes them.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (state[i].fd >= 0)
            ::close(std::exchange(state[i].fd, -1));
    if (failure)
        std::rethrow_exception(failure);
    if (first_failed.load() != INT_MAX)
        return first_failed.load();
    report();
    return put_in_place(staged, set);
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
