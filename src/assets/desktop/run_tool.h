// Running a command-line tool as a child process with a bounded wait, for
// work done while a lock is held (the icon cache's).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::assets::desktop {

// Runs `argv[0]` (an absolute path) with `argv`, standard input, output and
// error on /dev/null, and waits at most `limit` for it to end. Answers its
// exit status (0..255); Platform when it cannot start, ends by a signal, or
// is still running at the limit, in which case it is killed and reaped first.
error::Result<int> run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace jorvabel::assets::desktop
