/*
 * Plays the desktop's applications from state that a test sets, all of it under one mutex. Changes
 * of the front window wait in a queue that moves only when frontmost is called, so a test counts
 * polls instead of waiting for time to pass.
 */
#include "platform/headless/workspace.h"

namespace jorvabel::platform::headless {

HeadlessWorkspace::HeadlessWorkspace(std::int32_t own_pid) : own_pid_(own_pid) {}

std::optional<FrontWindow> HeadlessWorkspace::frontmost() {
  std::lock_guard lock(mutex_);
  if (!pending_.empty()) {
    // Only the head counts down, and the call that finds 0 applies it: with 2 polls, two calls
    // still answer the old window and the third the new one. One call applies at most one change.
    if (pending_.front().polls_left == 0) {
      front_ = pending_.front().front;
      pending_.pop_front();
    } else {
      --pending_.front().polls_left;
    }
  }
  return front_;
}

bool HeadlessWorkspace::is_alive(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  return pid > 0 && !dead_.contains(pid);
}

bool HeadlessWorkspace::activate(const FrontWindow& target) {
  std::lock_guard lock(mutex_);
  if (fail_activation_) return false;
  requests_.push_back(target);
  // A script serves one request. Without one the target is in front at the next frontmost call. A
  // request refused above uses up no script and is not recorded.
  Activation next = script_.value_or(AfterPolls{0});
  script_.reset();
  if (const auto* after = std::get_if<AfterPolls>(&next)) {
    // Drops the changes still queued, as Third does below; Never leaves the queue running.
    pending_.assign({Pending{after->polls, target}});
  } else if (const auto* third = std::get_if<Third>(&next)) {
    pending_.clear();
    front_ = FrontWindow{third->pid, 0};
  }
  return true;
}

std::optional<AppIdentity> HeadlessWorkspace::front_application() {
  std::lock_guard lock(mutex_);
  return front_ ? front_app_ : std::nullopt;
}

std::optional<WindowClass> HeadlessWorkspace::window_class(std::uint64_t window) {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(window);
  if (it == classes_.end()) return std::nullopt;
  return it->second;
}

void HeadlessWorkspace::set_window_class(std::uint64_t window, WindowClass window_class) {
  std::lock_guard lock(mutex_);
  classes_[window] = std::move(window_class);
}

void HeadlessWorkspace::set_frontmost(std::optional<FrontWindow> front) {
  std::lock_guard lock(mutex_);
  front_ = front;
  pending_.clear();
}

void HeadlessWorkspace::set_front_application(std::optional<AppIdentity> app) {
  std::lock_guard lock(mutex_);
  front_app_ = std::move(app);
}

void HeadlessWorkspace::kill(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  dead_.insert(pid);
}

void HeadlessWorkspace::change_front_after(unsigned polls, FrontWindow front) {
  std::lock_guard lock(mutex_);
  pending_.push_back(Pending{polls, front});
}

void HeadlessWorkspace::script_activation(Activation next) {
  std::lock_guard lock(mutex_);
  script_ = next;
}

void HeadlessWorkspace::fail_activation(bool fail) {
  std::lock_guard lock(mutex_);
  fail_activation_ = fail;
}

std::vector<FrontWindow> HeadlessWorkspace::activation_requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace jorvabel::platform::headless
