/*
 * Forwards a drag by window label to the GTK windows shared with this object, and hands a restart
 * straight to the process replacement, returning its text unchanged.
 */
#include "desktop/page_shell.h"

#include "platform/linux/window_actions.h"
#include "platform/replace_process.h"

namespace jorvabel::desktop_app {

void DesktopPageShell::start_dragging(std::string_view label) {
  platform::linux_desktop::begin_move(*windows_, label);
}

std::string DesktopPageShell::restart(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  return platform::replace_process(executable, args);
}

}  // namespace jorvabel::desktop_app
