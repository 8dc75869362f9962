// The two panel windows, "main" and "quick": floating web-view windows that
// the shell creates hidden at start and the panel code shows, places and
// hides. Every call runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/geometry.h"
#include "platform/screens.h"

namespace jorvabel::platform {

// Called with true when the window gains the input focus and false when it
// loses it, on the main thread.
using FocusHandler = std::function<void(bool focused)>;

class PanelWindow {
 public:
  virtual ~PanelWindow() = default;

  virtual const std::string& label() const = 0;

  // ---- the shell's window queries and requests ----
  // Whether the window has the input focus. An error counts as "no" for
  // every caller.
  virtual error::Result<bool> is_focused() = 0;
  // Whether the window is mapped (shown) now.
  virtual error::Result<bool> is_visible() = 0;
  // Inner (content) size in physical pixels.
  virtual error::Result<Size> inner_size() = 0;
  virtual error::Result<double> scale_factor() = 0;
  // The screen the window is on, or none when it is on none.
  virtual error::Result<std::optional<Screen>> current_monitor() = 0;
  // Sets the inner size in logical pixels.
  virtual error::Result<void> set_inner_size(Size logical) = 0;
  // Centres the window on its screen.
  virtual error::Result<void> center() = 0;
  // Gives the window's web view the keyboard focus.
  virtual error::Result<void> focus_webview() = 0;
  // Shows or hides the title bar and frame (start-up failure shows "main"
  // as an ordinary decorated window).
  virtual void set_decorated(bool decorated) = 0;
  // Shows the window as an ordinary window and asks for the focus.
  virtual void show_and_focus() = 0;
  // The shell's own window operations, apart from the panel layer (the
  // permission guide's close brings "main" back with them): show maps the
  // window as it is, without placing it; focus asks for the input focus.
  virtual error::Result<void> show() = 0;
  virtual error::Result<void> focus() = 0;
  // Installs the focus handler, replacing any earlier one.
  virtual void set_focus_handler(FocusHandler handler) = 0;

  // ---- the panel layer ----
  // Turns the window into a floating panel that can take the keyboard focus
  // without activating the program as a whole. Until this succeeds the
  // window is not a panel: panel lookups skip it.
  virtual error::Result<void> make_panel() = 0;
  virtual bool is_panel() const = 0;
  // Panel flags, kept as numbers so callers can state them exactly: the
  // collection behaviour (257: on every workspace and over full-screen
  // windows) and the style mask (128: non-activating).
  virtual void set_collection_behavior(std::uint64_t behavior) = 0;
  virtual void set_style_mask(std::uint64_t mask) = 0;
  // Keeps a click into the panel from activating the program; false when
  // the desktop offers no such protection.
  virtual bool set_prevents_activation() = 0;
  // Orders the panel in front of every other window and makes it the key
  // window (the one receiving keys), without waiting for the desktop.
  virtual void show_and_make_key() = 0;
  // Removes the panel from the screen (unmaps it).
  virtual void order_out() = 0;
  // Whether the panel is the key window now. An unmapped window never is.
  virtual bool is_key() = 0;
  // True while a show waits for the page to be ready to paint before the
  // window is mapped (never showing an unpainted panel); the focus comes
  // after that.
  virtual bool awaits_page() { return false; }
  // The outer frame in desktop coordinates, decoration included.
  virtual Rect frame() = 0;
  // The outer frame size that holds a content area of `content`
  // (equal to it for an undecorated window).
  virtual Size frame_size_for_content(Size content) = 0;
  virtual void set_frame(Rect frame) = 0;
};

// Finds the windows by label ("main", "quick").
class PanelWindows {
 public:
  virtual ~PanelWindows() = default;
  // The window with this label, or null when there is none.
  virtual std::shared_ptr<PanelWindow> window(std::string_view label) = 0;
  // The window with this label when it has been made a panel, else null.
  std::shared_ptr<PanelWindow> panel(std::string_view label) {
    auto w = window(label);
    return w && w->is_panel() ? w : nullptr;
  }
};

}  // namespace jorvabel::platform
