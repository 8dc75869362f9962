// The program's restart ("plugin:process|restart"): the executable kept
// from start-up (runtime/executable_path.h) started again in this process,
// with the start's arguments less "--autostart", since a restart the user
// asked for is an interactive launch.
#pragma once

#include <string>
#include <vector>

#include "runtime/app.h"

namespace jorvabel::runtime {

// The arguments of the new image: the executable's path first, then the
// start's arguments after the first, each "--autostart" left out.
std::vector<std::string> restart_arguments(const std::string& executable, const std::vector<std::string>& args);

// Replaces this process through the platform's page shell. Returns only
// when that failed: "cannot restart PATH: REASON"; the program goes on.
std::string restart(App& app);

}  // namespace jorvabel::runtime
