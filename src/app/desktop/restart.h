// Restarting the program in place (the shell's "plugin:process|restart").
#pragma once

#include <string>
#include <vector>

namespace jorvabel::desktop_app {

// The absolute path of this executable as it was at start (read once, before
// an update may rename a new file over it). Call early in main.
void capture_executable(const std::vector<std::string>& args);
const std::string& executable_path();

// Replaces this process with a fresh start of the captured executable, with
// the start's arguments less "--autostart" (a restart is interactive), after
// marking every descriptor close-on-exec so the new process finds no lock of
// ours held. Returns only on failure, with the reason.
std::string restart();

}  // namespace jorvabel::desktop_app
