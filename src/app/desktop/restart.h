// Restarting the program in place (the shell's "plugin:process|restart").
#pragma once

#include <string>
#include <vector>

namespace jorvabel::desktop_app {

// Keeps the start's arguments for a restart. Call early in main, after
// shell::capture_executable_path.
void remember_arguments(const std::vector<std::string>& args);

// Replaces this process with a fresh start of the executable captured at
// start-up (shell/executable_path.h), with
// the start's arguments less "--autostart" (a restart is interactive), after
// marking every descriptor close-on-exec so the new process finds no lock of
// ours held. Returns only on failure, with the reason.
std::string restart();

}  // namespace jorvabel::desktop_app
