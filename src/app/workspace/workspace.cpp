// The program's one Workspace.
#include "workspace/workspace.h"

namespace quilmor {

Workspace workspace;

} // namespace quilmor
