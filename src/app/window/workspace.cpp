// The program's one Workspace.
#include "window/workspace.h"

namespace quilmor {

Workspace workspace;

} // namespace quilmor
