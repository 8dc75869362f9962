// What the shell's own page commands need from the desktop beyond the panel
// windows: moving a window with the pointer ("plugin:window|start_dragging")
// and the real restart ("plugin:process|restart"). The desktop program
// implements it on GTK; jorvabel-headless has a fake that records requests.
#pragma once

#include <string>
#include <string_view>

namespace jorvabel::platform {

class PageShell {
 public:
  virtual ~PageShell() = default;
  // Starts a move of the window labelled `label` with the pointer, as a
  // press on a drag strip does; nothing for an unknown label. Main thread.
  virtual void start_dragging(std::string_view label) = 0;
  // Replaces this process with a fresh start of the program. Returns only
  // when that failed, with the reason.
  virtual std::string restart() = 0;
};

}  // namespace jorvabel::platform
