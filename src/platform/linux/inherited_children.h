// After a restart (an exec in the same process) the helper processes the
// previous image started are still our children: WebKit's network process
// among them, which writes the pages' localStorage to disk as it ends.
// The desktop program waits for them before it starts its own, so a value a
// page stored just before the restart is on disk when the new pages read it,
// and no child is left unreaped.
#pragma once

#include <chrono>
#include <sys/types.h>
#include <vector>

namespace jorvabel::platform::linux_desktop {

// The process ids whose parent is this process.
std::vector<pid_t> child_processes();

// Waits until every child of this process has ended, reaping each, or
// until `deadline` passed; answers the children still running then. Call
// before this image starts any child of its own.
std::vector<pid_t> wait_for_inherited_children(std::chrono::milliseconds deadline);

}  // namespace jorvabel::platform::linux_desktop
