// What the desktop shows now, read for the control line "inspect" as plain
// values: the panel windows as the window manager has them, the held
// hotkeys, the status item's form, the pointer presses seen and the login
// item.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "platform/geometry.h"

namespace jorvabel::platform::linux_desktop {

struct LinuxDesktop;

// A rectangle in whole physical pixels, as the window system reports it.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct WindowState {
  std::string label;
  bool visible = false;
  bool active = false;
  bool decorated = false;
  bool resizable = false;
  bool panel = false;  // made a panel (make_panel)
  PixelRect frame;     // the frame's extents on the screen while mapped, else all zero
  std::string uri;     // the page's address, empty before the first load
};

struct DesktopState {
  std::vector<WindowState> windows;  // in the order the windows were made
  std::vector<std::string> hotkeys;  // the chords held
  std::string status_form;           // DesktopStatusItem::form
  std::string status_bus_name;       // empty without a session bus
  std::optional<Rect> status_icon_rect;  // while a tray embeds the icon
  unsigned long presses_seen = 0;        // raw pointer presses handled
  unsigned long presses_outside = 0;     // of those, on no window of ours
  error::Result<bool> login_item = false;  // the autostart entry, or why it cannot be read
};

// Main thread. Reads everything anew (the login item from its file).
DesktopState desktop_state(const LinuxDesktop& desktop);

}  // namespace jorvabel::platform::linux_desktop
