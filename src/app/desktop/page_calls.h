// The desktop program's answer to the pages' calls: the program's commands
// through the dispatcher with the calling window's label, the shell's own
// "plugin:" commands after the grant check. Calls that arrive before setup
// has returned wait, in order, until it has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/dispatch.h"
#include "platform/linux/page_calls.h"
#include "runtime/app.h"

namespace jorvabel::platform::linux_desktop {
class GtkPanelWindows;
}

namespace jorvabel::desktop_app {

class DesktopCalls final : public platform::linux_desktop::PageCalls {
 public:
  explicit DesktopCalls(std::shared_ptr<platform::linux_desktop::GtkPanelWindows> windows)
      : windows_(std::move(windows)), table_(commands::build_command_table()) {}

  // Main thread. Answers `reply` once, now or later.
  void call(const std::string& window, std::string command, std::string args_json, Reply reply) override;

  // Main thread, once setup has returned: later calls run at once, and the
  // ones that waited are posted in their order.
  void ready(runtime::App& app);

 private:
  struct Waiting {
    std::string window, command, args_json;
    Reply reply;
  };
  void run(const std::string& window, const std::string& command, const std::string& args_json, Reply reply);
  void shell_command(const std::string& window, const std::string& key, const std::string& args_json, Reply reply);

  std::shared_ptr<platform::linux_desktop::GtkPanelWindows> windows_;
  commands::CommandTable table_;
  runtime::App* app_ = nullptr;
  std::vector<Waiting> waiting_;
};

}  // namespace jorvabel::desktop_app
