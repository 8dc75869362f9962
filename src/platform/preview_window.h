// The preview window: our own top-level window that previews one file (an
// image, a text, or a file's facts) above the panels without taking
// activation from them. It stands in for the system preview panel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::platform {

class PreviewWindow {
 public:
  virtual ~PreviewWindow() = default;

  // Stores the items to preview ("file://" URL texts; the window shows the
  // first) and the window's `title` (empty: the first file's name), and
  // marks the list changed; shows nothing yet. Any thread. Fails (Platform)
  // for an item that is not a file URL of an absolute path, and keeps the
  // earlier list then.
  virtual error::Result<void> set_items(std::vector<std::string> file_urls, std::string title) = 0;
  // Main thread: shows the first item again when the list changed since the
  // last reload; no effect otherwise.
  virtual void reload_if_changed() = 0;
  // Main thread: shows the window above the panels without activating it;
  // no effect when it is showing already.
  virtual void show() = 0;
  // Main thread: hides the window; no effect when it is hidden.
  virtual void hide() = 0;
  // Whether the window is showing now. Any thread.
  virtual bool is_visible() const = 0;
  // Whether the window is showing and has the keyboard focus. Any thread.
  virtual bool has_focus() const = 0;
  // `handler` runs on the main thread each time the window closes itself
  // (Space, Escape, the close button), after it is hidden; never for hide().
  // Replaces the handler set before.
  virtual void set_closed_handler(std::function<void()> handler) = 0;
};

}  // namespace jorvabel::platform
