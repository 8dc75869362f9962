// The applications on the desktop as the paste and the source tracker see
// them: which one is in front, whether a process still lives, and bringing a
// window back to the front.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jorvabel::platform {

// A top-level window and the process that owns it. X11 activates windows,
// not processes, so a paste target keeps both.
struct FrontWindow {
  std::int32_t pid = 0;
  std::uint64_t window = 0;

  bool operator==(const FrontWindow&) const = default;
};

// The application behind a window: `id` is its desktop file's path, else its
// executable's path; `name` is the desktop file's (localised) Name, else the
// window class, else the process's command name.
struct AppIdentity {
  std::string id;
  std::string name;

  bool operator==(const AppIdentity&) const = default;
};

// A window's WM_CLASS: the instance name and the class name.
struct WindowClass {
  std::string instance;
  std::string name;

  bool operator==(const WindowClass&) const = default;
};

class Workspace {
 public:
  virtual ~Workspace() = default;

  // The window in front and its process; none when no window is active, its
  // owner is unknown, or the desktop cannot be asked. Any thread.
  virtual std::optional<FrontWindow> frontmost() = 0;

  // This process's own id.
  virtual std::int32_t own_pid() const = 0;

  // Whether `pid` names a running process that is not a zombie.
  virtual bool is_alive(std::int32_t pid) = 0;

  // Asks the desktop to bring `target` to the front. True when the request
  // was made; whether it took effect shows only in later `frontmost` answers.
  virtual bool activate(const FrontWindow& target) = 0;

  // The class of `window`; none when the window is gone or has no class.
  // Any thread.
  virtual std::optional<WindowClass> window_class(std::uint64_t window) = 0;

  // The application that owns the window in front; none when there is no
  // such window or nothing is known of its owner. Any thread.
  virtual std::optional<AppIdentity> front_application() = 0;
};

}  // namespace jorvabel::platform
