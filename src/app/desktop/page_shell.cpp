#include "desktop/page_shell.h"

#include "desktop/restart.h"
#include "platform/linux/window_actions.h"

namespace jorvabel::desktop_app {

void DesktopPageShell::start_dragging(std::string_view label) {
  platform::linux_desktop::begin_move(*windows_, label);
}

std::string DesktopPageShell::restart() { return desktop_app::restart(); }

}  // namespace jorvabel::desktop_app
