// Safe replacement of a file: the new contents go to a temporary file in the same folder, which
// is then renamed over the target, so a failed or partial write leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace quilmor {

// Writes `bytes` as the whole contents of `path`, replacing any file of that name. Answers true
// when the new file is complete and in place; false leaves `path` untouched (or absent, if it
// was absent) and no temporary file behind. A new file gets the permissions a plainly created
// file would get (0666 less the umask); a replaced file keeps its permissions.
bool replace_file(const std::string& path, std::string_view bytes);

}  // namespace quilmor
