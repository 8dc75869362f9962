// Windows the program builds while it runs (the permission guide), beside
// the two panels the configuration creates. Each is found by its label; the
// shell builds it, shows, focuses and closes it, and a file can be dragged
// out of it. Every call runs on the main thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/geometry.h"

namespace jorvabel::platform {

// How a built window looks and behaves.
struct WindowOptions {
  std::string label;
  // The application address of its page ("permissions").
  std::string url;
  std::string title;
  // Content size in logical pixels.
  Size inner_size;
  bool resizable = true;
  bool always_on_top = false;
  // "light" or "dark"; none follows the system.
  std::optional<std::string> appearance;
};

class AppWindows {
 public:
  virtual ~AppWindows() = default;

  virtual bool exists(std::string_view label) = 0;
  // Builds the window decorated (titled, closable, minimisable), visible and
  // focused, at a place the desktop chooses. Platform with the shell's text.
  virtual error::Result<void> build(const WindowOptions& options) = 0;
  // Shows an existing window as it is (size, place and look kept).
  virtual error::Result<void> show(std::string_view label) = 0;
  virtual error::Result<void> focus(std::string_view label) = 0;
  // Queues a close, carried out after the caller returns as if the user had
  // clicked the window's close button. Fails when it cannot be queued.
  virtual error::Result<void> post_close(std::string_view label) = 0;

  // Where the pointer is in the window's content, or none when the window
  // is gone or not on screen.
  virtual std::optional<Point> pointer_in(std::string_view label) = 0;
  // Starts dragging the file `path` (its bytes as they stand) out of the
  // window, its icon over `square` (content coordinates); the desktop slides
  // it back when nothing takes it. Ends quietly when the window is gone.
  // Fails only when the drag cannot be handed to the desktop at all; what
  // becomes of the drag is not reported.
  virtual error::Result<void> drag_file(std::string_view label, const std::filesystem::path& path, Rect square) = 0;
};

}  // namespace jorvabel::platform
