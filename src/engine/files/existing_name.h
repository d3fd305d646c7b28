// The file a name means when letter case is not told apart, as on the file systems where series
// files are often made.
#pragma once

#include <string>

namespace quilmor {

// The existing file that `path` names with letter case (ASCII) ignored in its last component:
// `path` itself when it exists as spelled, else the folder's first entry (in byte order) whose
// name equals it but for letter case, with `path`'s folder part kept; empty when there is none.
// A folder that cannot be read has no such entry.
std::string existing_file_name(const std::string& path);

} // namespace quilmor
