// The program's activation state as plain values, with the two dismissal
// signals a test triggers (the driver's "outside_click" and "deactivate").
// Failure switch: "watch_outside_clicks" (the desktop cannot report clicks).
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/activation.h"
#include "platform/headless/fail_switch.h"
#include "platform/headless/panel_windows.h"

namespace jorvabel::platform::headless {

class HeadlessActivation : public Activation {
 public:
  // Active while one of `windows` is key. Policy Regular at first.
  explicit HeadlessActivation(std::shared_ptr<HeadlessPanelWindows> windows);

  void set_policy(ActivationPolicy policy) override;
  ActivationPolicy policy() const override;
  bool is_active() override;
  error::Result<void> watch_outside_clicks(std::function<void()> handler) override;
  void watch_resign_active(std::function<void()> handler) override;

  // A click into another program: calls the click watcher. False when none
  // is installed.
  bool outside_click();
  // The program stops being active: calls the resign-active watcher. False
  // when none is installed.
  bool deactivate();
  bool watching_outside_clicks() const;
  bool watching_resign_active() const;
  FailSwitch& failures() { return failures_; }

 private:
  // Calls the watcher held in `watcher` outside the lock; false when none.
  bool call(std::function<void()> HeadlessActivation::*watcher);

  std::shared_ptr<HeadlessPanelWindows> windows_;
  FailSwitch failures_{{"watch_outside_clicks"}};
  mutable std::mutex mutex_;
  ActivationPolicy policy_ = ActivationPolicy::Regular;
  std::function<void()> on_outside_click_;
  std::function<void()> on_resign_active_;
};

}  // namespace jorvabel::platform::headless
