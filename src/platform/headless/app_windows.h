// Windows built while the program runs (the permission guide), as plain
// state: what they were built with, whether they are shown and focused, and
// how often they were built, shown and closed. The content lies at 0,0 of
// the desktop, so the pointer in it is the desktop pointer. Drags are
// recorded, not run.
//
// Failure switches (FailSwitch operation names, per label; the driver's
// service is the label, "permission-guide"):
//   "build", "show", "close", "focus"   the request fails with the text;
// and for drags (service "drag"):
//   "post"     drag_file fails with the text, nothing recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_windows.h"
#include "platform/headless/fail_switch.h"
#include "platform/headless/screens.h"
#include "platform/main_loop.h"

namespace jorvabel::platform::headless {

// What `inspect` shows of a built window.
struct AppWindowSnapshot {
  WindowOptions options;
  bool visible = false;
  bool focused = false;
  // Counts over the process's life, kept across closes.
  std::uint64_t builds = 0;
  std::uint64_t shows = 0;
  std::uint64_t closes = 0;
};

// One recorded drag.
struct FileDrag {
  std::string label;
  std::filesystem::path path;
  Rect square;
};

class HeadlessAppWindows final : public AppWindows {
 public:
  explicit HeadlessAppWindows(std::shared_ptr<HeadlessScreens> screens);

  // The loop that carries out posted closes; without one a close happens
  // at once.
  void use_loop(std::shared_ptr<MainLoop> loop);

  bool exists(std::string_view label) override;
  error::Result<void> build(const WindowOptions& options) override;
  error::Result<void> show(std::string_view label) override;
  error::Result<void> focus(std::string_view label) override;
  error::Result<void> post_close(std::string_view label) override;
  std::optional<Point> pointer_in(std::string_view label) override;
  error::Result<void> drag_file(std::string_view label, const std::filesystem::path& path, Rect square) override;

  // The user closes the window (its close button); false when there is none.
  bool user_close(std::string_view label);
  // The window's state, none when it does not exist.
  std::optional<AppWindowSnapshot> snapshot(std::string_view label);
  std::vector<FileDrag> drags();
  // The switches of `label` ("permission-guide").
  FailSwitch& failures(std::string_view label);
  FailSwitch& drag_failures() { return drag_failures_; }

 private:
  struct Entry {
    std::optional<WindowOptions> options;  // none while the window does not exist
    bool visible = false;
    bool focused = false;
    std::uint64_t builds = 0;
    std::uint64_t shows = 0;
    std::uint64_t closes = 0;
    std::unique_ptr<FailSwitch> failures;
  };
  Entry& entry(std::string_view label);  // under mutex_
  void close_now(const std::string& label);

  std::shared_ptr<HeadlessScreens> screens_;
  std::shared_ptr<MainLoop> loop_;
  std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> windows_;
  std::vector<FileDrag> drags_;
  FailSwitch drag_failures_{{"post"}};
};

}  // namespace jorvabel::platform::headless
