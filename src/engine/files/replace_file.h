// Safe replacement of files: the new contents go to a temporary file in the same folder as the
// file they replace, which is then renamed over it, so a failed or partial write leaves the old
// file as it was.
#pragma once

#include <functional>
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

// Receives a file's contents piece by piece; answers false when the piece could not be written.
using ContentsWriter = std::function<bool(std::string_view piece)>;

// One file of a set whose contents are produced while it is written, so that they need not be
// held whole: `produce` hands every piece in order to the writer it is given and answers false
// when the writer did (or when it could not produce them).
struct FileProducer {
    std::string path;
    std::function<bool(const ContentsWriter& write)> produce;
};

// replace_files for contents produced piece by piece. `written(i)`, when given, is called once
// file i is complete under its temporary name.
int replace_files(std::span<const FileProducer> files,
                  const std::function<void(std::size_t)>& written = {});

// One file of a set whose contents are made in `pieces` pieces that may be made at the same
// time and in any order: `produce(k, text)` puts the text of piece k in `text` (which it finds
// empty) and answers false when it could not make it. A file of no pieces is empty.
struct FileInPieces {
    std::string path;
    std::size_t pieces = 0;
    std::function<bool(std::size_t piece, std::string& text)> produce;
};

// replace_files for files made in pieces, the pieces of all of them made and written on up to
// `threads` threads at once (a few files at a time, so that only those are open):
// every new file is complete, under its temporary name, before any is put in place, and a
// failure leaves every old file as it was and no temporary file behind. Answers -1 when all are
// in place, else the index of the first file that could not be written among those tried (a
// failure ends the writing of the others). `written(i)`, when given, is called on the calling
// thread, in the order of the files, once file i is complete. An exception of `produce` is
// thrown here once every temporary file is removed.
int replace_files_in_parallel(std::span<const FileInPieces> files, std::size_t threads,
                              const std::function<void(std::size_t)>& written = {});

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of every set being replaced before
// the signal ends the process as it would have (a set whose files are all written and are being
// put in place is put in place wholly first). A signal the process ignores or handles otherwise
// is left alone. The program calls it once at start-up.
void remove_pending_files_on_signals();

} // namespace quilmor
