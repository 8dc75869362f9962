// What the running program does when the program is launched again.
#pragma once

#include <string>
#include <vector>

#include "runtime/app.h"

namespace jorvabel::shell {

// Called off the main thread with the second launch's arguments (program
// path first); the working directory is not used. A launch carrying
// "--autostart" is ignored; in start-up failure mode the main window is shown
// and focused; otherwise the main panel is shown, posted to the main thread
// without waiting.
void on_second_instance(runtime::App& app, const std::vector<std::string>& args);

}  // namespace jorvabel::shell
