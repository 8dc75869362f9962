// What the shell's own page commands need from the desktop beyond the panel
// windows: moving a window with the pointer ("plugin:window|start_dragging")
// and the real restart ("plugin:process|restart"). The desktop program
// implements it on GTK; jorvabel-headless has a fake that records drags and
// restarts for real.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jorvabel::platform {

class PageShell {
 public:
  virtual ~PageShell() = default;
  // Starts a move of the window labelled `label` with the pointer, as a
  // press on a drag strip does; nothing for an unknown label. Main thread.
  virtual void start_dragging(std::string_view label) = 0;
  // Replaces this process with `executable` started with `args` (args[0]
  // included): same process id, standard input and output kept (see
  // platform/replace_process.h). Returns only when that failed, with the
  // system's reason.
  virtual std::string restart(const std::filesystem::path& executable, const std::vector<std::string>& args) = 0;
};

}  // namespace jorvabel::platform
