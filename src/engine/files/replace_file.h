// Safe replacement of files: the new contents go to a temporary file in the same folder as the
// file they replace, which is then renamed over it, so a failed or partial write leaves the old
// file as it was.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quilmor {

// Writes `bytes` as the whole contents of `path`, replacing any file of that name. Answers true
// when the new file is complete and in place; false leaves `path` untouched (or absent, if it
// was absent) and no temporary file behind.
// - A new file gets the permissions a plainly created file would get (0666 less the umask); a
//   replaced file keeps its permission bits (and, where allowed, its owner and group).
// - An existing file that the user may not write is refused, as opening it for writing would be;
//   so is anything that is not a regular file (a folder, a device).
// - A symbolic link is written through: the file it names is replaced and the link stays.
// - The temporary name never exceeds the folder's limit on the length of a name.
// A write beyond the file size limit fails with an error when SIGXFSZ is ignored, as the program
// does at start-up; otherwise the signal ends the process.
bool replace_file(const std::string& path, std::string_view bytes);

// One file of a set replaced together.
struct FileContents {
    std::string path;
    std::string_view bytes;
};

// Replaces every file of `files` as replace_file does, all together: every new file is written
// completely before any is put in place, so a failure (a full disk, a file size limit, a file
// that may not be written) leaves every old file as it was and no temporary file behind. Answers
// the index of the first file that could not be written, or -1 when all are in place.
int replace_files(std::span<const FileContents> files);

} // namespace quilmor
