/*
 * Simulates application activation without a desktop. Handlers are stored by the watch methods and
 * run by outside_click and deactivate, which stand in for the real events, on the calling thread.
 * The active state is not stored: it is derived from whether the panel windows report a key label.
 * mutex_ guards the policy and both handlers.
 */
#include "platform/headless/activation.h"

#include <utility>

namespace jorvabel::platform::headless {

HeadlessActivation::HeadlessActivation(std::shared_ptr<HeadlessPanelWindows> windows) : windows_(std::move(windows)) {}

void HeadlessActivation::set_policy(ActivationPolicy policy) {
  std::lock_guard lock(mutex_);
  policy_ = policy;
}

ActivationPolicy HeadlessActivation::policy() const {
  std::lock_guard lock(mutex_);
  return policy_;
}

bool HeadlessActivation::is_active() { return windows_ && !windows_->key_label().empty(); }

error::Result<void> HeadlessActivation::watch_outside_clicks(std::function<void()> handler) {
  // An injected failure returns before the handler is stored, leaving any earlier one in place.
  if (auto failed = failures_.check("watch_outside_clicks"); !failed) return failed;
  std::lock_guard lock(mutex_);
  on_outside_click_ = std::move(handler);
  return {};
}

void HeadlessActivation::watch_resign_active(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  on_resign_active_ = std::move(handler);
}

bool HeadlessActivation::call(std::function<void()> HeadlessActivation::*watcher) {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock but run after its release, so a handler can register another watcher
    // without blocking on mutex_.
    handler = this->*watcher;
  }
  if (!handler) return false;
  handler();
  return true;
}

bool HeadlessActivation::outside_click() { return call(&HeadlessActivation::on_outside_click_); }

bool HeadlessActivation::deactivate() { return call(&HeadlessActivation::on_resign_active_); }

bool HeadlessActivation::watching_outside_clicks() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(on_outside_click_);
}

bool HeadlessActivation::watching_resign_active() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(on_resign_active_);
}

}  // namespace jorvabel::platform::headless
