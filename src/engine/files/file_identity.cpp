// File identities from the file system's own record of a file.
#include "files/file_identity.h"

#include <sys/stat.h>
#include <time.h>

namespace quilmor {

namespace {

std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

FileIdentity file_identity(const std::string& name)
{
    FileIdentity identity;
    // The clock is read first: a write after it cannot carry an earlier time.
    timespec now{};
    struct stat st {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::stat(name.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::int64_t>(st.st_size);
    identity.modified = nanoseconds(st.st_mtim);
    identity.changed = nanoseconds(st.st_ctim);
    const std::int64_t age = nanoseconds(now) - identity.modified;
    identity.known = age >= settled_nanoseconds;
    return identity;
}

} // namespace quilmor
