// The desktop's side of the pages' shell commands: a drag strip moves its
// GTK window, and a restart replaces this process (platform/replace_process.h).
#pragma once

#include <memory>

#include "platform/linux/gtk_panel_window.h"
#include "platform/page_shell.h"

namespace jorvabel::desktop_app {

class DesktopPageShell final : public platform::PageShell {
 public:
  explicit DesktopPageShell(std::shared_ptr<platform::linux_desktop::GtkPanelWindows> windows)
      : windows_(std::move(windows)) {}
  void start_dragging(std::string_view label) override;
  std::string restart(const std::filesystem::path& executable, const std::vector<std::string>& args) override;

 private:
  std::shared_ptr<platform::linux_desktop::GtkPanelWindows> windows_;
};

}  // namespace jorvabel::desktop_app
