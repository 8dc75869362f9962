#include "platform/headless/workspace.h"

namespace jorvabel::platform::headless {

Workspace::Workspace(std::int32_t own_pid) : own_pid_(own_pid) {}

std::optional<FrontWindow> Workspace::frontmost() {
  std::lock_guard lock(mutex_);
  if (!pending_.empty()) {
    if (pending_.front().polls_left == 0) {
      front_ = pending_.front().front;
      pending_.pop_front();
    } else {
      --pending_.front().polls_left;
    }
  }
  return front_;
}

bool Workspace::is_alive(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  return pid > 0 && !dead_.contains(pid);
}

bool Workspace::activate(const FrontWindow& target) {
  std::lock_guard lock(mutex_);
  if (fail_activation_) return false;
  requests_.push_back(target);
  Activation next = script_.value_or(AfterPolls{0});
  script_.reset();
  if (const auto* after = std::get_if<AfterPolls>(&next)) {
    pending_.assign({Pending{after->polls, target}});
  } else if (const auto* third = std::get_if<Third>(&next)) {
    pending_.clear();
    front_ = FrontWindow{third->pid, 0};
  }
  return true;
}

std::optional<AppIdentity> Workspace::front_application() {
  std::lock_guard lock(mutex_);
  return front_ ? front_app_ : std::nullopt;
}

std::optional<WindowClass> Workspace::window_class(std::uint64_t window) {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(window);
  if (it == classes_.end()) return std::nullopt;
  return it->second;
}

void Workspace::set_window_class(std::uint64_t window, WindowClass window_class) {
  std::lock_guard lock(mutex_);
  classes_[window] = std::move(window_class);
}

void Workspace::set_frontmost(std::optional<FrontWindow> front) {
  std::lock_guard lock(mutex_);
  front_ = front;
  pending_.clear();
}

void Workspace::set_front_application(std::optional<AppIdentity> app) {
  std::lock_guard lock(mutex_);
  front_app_ = std::move(app);
}

void Workspace::kill(std::int32_t pid) {
  std::lock_guard lock(mutex_);
  dead_.insert(pid);
}

void Workspace::change_front_after(unsigned polls, FrontWindow front) {
  std::lock_guard lock(mutex_);
  pending_.push_back(Pending{polls, front});
}

void Workspace::script_activation(Activation next) {
  std::lock_guard lock(mutex_);
  script_ = next;
}

void Workspace::fail_activation(bool fail) {
  std::lock_guard lock(mutex_);
  fail_activation_ = fail;
}

std::vector<FrontWindow> Workspace::activation_requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace jorvabel::platform::headless
