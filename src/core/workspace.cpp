// The program's one Workspace.
#include "core/workspace.h"

namespace quilmor {

Workspace workspace;

} // namespace quilmor
