// The desktop's applications on X11 and an EWMH window manager.
#pragma once

#include "platform/workspace.h"

namespace jorvabel::platform::linux_desktop {

// Reads `_NET_ACTIVE_WINDOW` and `_NET_WM_PID` (falling back to the X
// Resource extension's client pid) on each thread's own connection, and asks
// for activation with a `_NET_ACTIVE_WINDOW` client message. Root-window
// properties are trusted only while `_NET_SUPPORTING_WM_CHECK` names a live
// window: they go stale when the window manager exits.
class X11Workspace final : public Workspace {
 public:
  std::optional<FrontWindow> frontmost() override;
  std::int32_t own_pid() const override;
  bool is_alive(std::int32_t pid) override;
  bool activate(const FrontWindow& target) override;
  std::optional<AppIdentity> front_application() override;
  std::optional<WindowClass> window_class(std::uint64_t window) override;
};

}  // namespace jorvabel::platform::linux_desktop
