/*
 * Keeps one entry per label, created on first use and not erased here, so its switches and counts
 * outlast the window; the window exists while its entry holds options. build, show and focus test
 * the label's switch first and then the state, under one hold of the mutex. Closing can take two
 * steps: post_close tests the switch and queues close_now on the loop, which clears the entry when
 * the job runs.
 */
#include "platform/headless/app_windows.h"

#include <utility>

#include <fmt/format.h>

namespace jorvabel::platform::headless {

HeadlessAppWindows::HeadlessAppWindows(std::shared_ptr<HeadlessScreens> screens) : screens_(std::move(screens)) {}

void HeadlessAppWindows::use_loop(std::shared_ptr<MainLoop> loop) {
  std::lock_guard lock(mutex_);
  loop_ = std::move(loop);
}

// An unknown label gets an entry without options, so a test can switch a failure on before the
// window is built. The reference stays valid while other labels are added, since std::map does not
// move its elements.
HeadlessAppWindows::Entry& HeadlessAppWindows::entry(std::string_view label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) {
    it = windows_.emplace(std::string(label), Entry{}).first;
    // Held by pointer because a FailSwitch contains a mutex and cannot be moved, while an Entry
    // must be movable into the map.
    it->second.failures = std::make_unique<FailSwitch>(std::vector<std::string>{"build", "show", "close", "focus"});
  }
  return it->second;
}

FailSwitch& HeadlessAppWindows::failures(std::string_view label) {
  std::lock_guard lock(mutex_);
  // The caller uses this reference after the lock is released; that works because entries are not
  // erased and the switch has its own mutex.
  return *entry(label).failures;
}

bool HeadlessAppWindows::exists(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it != windows_.end() && it->second.options.has_value();
}

error::Result<void> HeadlessAppWindows::build(const WindowOptions& options) {
  std::lock_guard lock(mutex_);
  auto& e = entry(options.label);
  if (auto failed = e.failures->check("build"); !failed) return failed;
  if (e.options) return std::unexpected(error::AppError::platform(fmt::format("a window labelled `{}` already exists", options.label)));
  e.options = options;
  e.visible = true;
  e.focused = true;
  ++e.builds;
  // Building also counts as showing: one build followed by one show gives builds 1 and shows 2.
  ++e.shows;
  return {};
}

error::Result<void> HeadlessAppWindows::show(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto& e = entry(label);
  if (auto failed = e.failures->check("show"); !failed) return failed;
  if (!e.options) return std::unexpected(error::AppError::platform("window not found"));
  e.visible = true;
  ++e.shows;
  return {};
}

error::Result<void> HeadlessAppWindows::focus(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto& e = entry(label);
  if (auto failed = e.failures->check("focus"); !failed) return failed;
  if (!e.options) return std::unexpected(error::AppError::platform("window not found"));
  e.focused = true;
  return {};
}

void HeadlessAppWindows::close_now(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto& e = entry(label);
  // Two closes may be queued before either runs; the second finds no options, so closes rises by
  // 1, not 2.
  if (!e.options) return;
  e.options.reset();
  e.visible = false;
  e.focused = false;
  ++e.closes;
}

error::Result<void> HeadlessAppWindows::post_close(std::string_view label) {
  std::shared_ptr<MainLoop> loop;
  {
    std::lock_guard lock(mutex_);
    if (auto failed = entry(label).failures->check("close"); !failed) return failed;
    // Copied so that the close runs after the lock is released: close_now locks mutex_ itself and
    // would deadlock if called here.
    loop = loop_;
  }
  // The job may run after the caller's text is gone, so it needs its own copy of the label. It
  // also holds a plain `this`, so this object must outlive the queued job.
  std::string name(label);
  if (!loop) {
    close_now(name);
    return {};
  }
  return loop->post([this, name] { close_now(name); });
}

bool HeadlessAppWindows::user_close(std::string_view label) {
  if (!exists(label)) return false;
  close_now(std::string(label));
  return true;
}

std::optional<Point> HeadlessAppWindows::pointer_in(std::string_view label) {
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end() || !it->second.options || !it->second.visible) return std::nullopt;
  }
  return screens_->pointer();
}

error::Result<void> HeadlessAppWindows::drag_file(std::string_view label, const std::filesystem::path& path,
                                                  Rect square) {
  if (auto failed = drag_failures_.check("post"); !failed) return failed;
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  // A drag from a window that does not exist succeeds but is not recorded.
  if (it == windows_.end() || !it->second.options) return {};
  drags_.push_back({std::string(label), path, square});
  return {};
}

std::optional<AppWindowSnapshot> HeadlessAppWindows::snapshot(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end() || !it->second.options) return std::nullopt;
  const auto& e = it->second;
  return AppWindowSnapshot{*e.options, e.visible, e.focused, e.builds, e.shows, e.closes};
}

std::vector<FileDrag> HeadlessAppWindows::drags() {
  std::lock_guard lock(mutex_);
  return drags_;
}

}  // namespace jorvabel::platform::headless
