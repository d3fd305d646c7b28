// The identity of a file on disk, by which a reader that keeps what it read knows whether the
// file is still the one it read: the same device, inode, size and times to the nanosecond.
#pragma once

#include <cstdint>
#include <string>

namespace quilmor {

// A file's device, inode, size, modification and change times (nanoseconds since 1970).
// `known` is false when the file could not be looked at, or when it changed too lately for its
// times to tell a change from the next one (see file_identity); such identities never match.
struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileIdentity&) const = default;
};

// How long ago a file must have been modified for its identity to be known. A file system's
// clock moves in ticks (a few milliseconds, a whole second on some), so two writes within one
// tick may leave the same times; a file last modified longer ago than a tick cannot be written
// again without its times moving on.
inline constexpr std::int64_t settled_nanoseconds = 2'000'000'000;

// The identity of the regular file `name` now; not known when it cannot be looked at, is not a
// regular file, or was modified less than settled_nanoseconds ago (or in the future).
FileIdentity file_identity(const std::string& name);

// Whether a file with identity `now` is certainly the file that had identity `then`, unchanged:
// both known and the same.
inline bool unchanged_file(const FileIdentity& then, const FileIdentity& now)
{
    return then.known && now.known && then == now;
}

} // namespace quilmor
