// The panel windows "main" and "quick" as plain state: visibility, key
// (focus), frame, decoration and panel attributes, with the focus events a
// test triggers. One window at most is key, as on a desktop: making one key
// takes the focus from the other, which hears focus lost.
//
// Focus handlers run synchronously on the calling thread, never under the
// fake's lock; the driver calls these from the main thread.
//
// Failure switches (FailSwitch operation names) per window:
//   "is_focused", "is_visible", "inner_size", "scale_factor",
//   "current_monitor", "set_inner_size", "center", "focus_webview",
//   "make_panel", "show", "focus"
//                      the query or request fails with the given text;
//   "make_key"         show_and_make_key shows the panel but it does not
//                      become key (focus not granted);
//   "order_out"        order_out leaves the panel on screen;
//   "prevents_activation"  set_prevents_activation answers false.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/fail_switch.h"
#include "platform/headless/screens.h"
#include "platform/panel_window.h"

namespace jorvabel::platform::headless {

class HeadlessPanelWindows;

// What `inspect` shows of a window.
struct WindowSnapshot {
  std::string label;
  bool visible = false;
  bool key = false;
  Rect frame;
  bool decorated = false;
  bool panel = false;
  std::uint64_t collection_behavior = 0;
  std::uint64_t style_mask = 0;
  bool prevents_activation = false;
  bool webview_focused = false;
};

class HeadlessPanelWindow : public PanelWindow {
 public:
  const std::string& label() const override { return label_; }
  error::Result<bool> is_focused() override;
  error::Result<bool> is_visible() override;
  error::Result<Size> inner_size() override;
  error::Result<double> scale_factor() override;
  error::Result<std::optional<Screen>> current_monitor() override;
  error::Result<void> set_inner_size(Size logical) override;
  error::Result<void> center() override;
  error::Result<void> focus_webview() override;
  void set_decorated(bool decorated) override;
  void show_and_focus() override;
  error::Result<void> show() override;
  error::Result<void> focus() override;
  void set_focus_handler(FocusHandler handler) override;
  error::Result<void> make_panel() override;
  bool is_panel() const override;
  void set_collection_behavior(std::uint64_t behavior) override;
  void set_style_mask(std::uint64_t mask) override;
  bool set_prevents_activation() override;
  void show_and_make_key() override;
  void order_out() override;
  bool is_key() override;
  Rect frame() override;
  Size frame_size_for_content(Size content) override;
  void set_frame(Rect frame) override;

  // Height added by the title bar while decorated (28 by default).
  void set_title_bar_height(double height);
  FailSwitch& failures() { return failures_; }
  WindowSnapshot snapshot() const;

 private:
  friend class HeadlessPanelWindows;
  HeadlessPanelWindow(HeadlessPanelWindows& owner, std::string label, Rect frame);
  // The handler to call, taken under the lock.
  FocusHandler handler() const;

  HeadlessPanelWindows& owner_;
  const std::string label_;
  FailSwitch failures_;
  mutable std::mutex mutex_;
  bool visible_ = false;
  Rect frame_;
  bool decorated_ = false;
  double title_bar_height_ = 28;
  bool panel_ = false;
  std::uint64_t collection_behavior_ = 0;
  std::uint64_t style_mask_ = 0;
  bool prevents_activation_ = false;
  bool webview_focused_ = false;
  FocusHandler focus_handler_;
};

class HeadlessPanelWindows : public PanelWindows {
 public:
  // Windows "main" (840 × 640) and "quick" (360 × 604), hidden, undecorated,
  // not yet panels, placed on `screens`.
  explicit HeadlessPanelWindows(std::shared_ptr<HeadlessScreens> screens);

  std::shared_ptr<PanelWindow> window(std::string_view label) override;
  // The fake itself, for tests and the driver; null for an unknown label.
  std::shared_ptr<HeadlessPanelWindow> headless(std::string_view label);
  // Removes a window, as if the configuration had not created it.
  void remove(std::string_view label);
  std::vector<WindowSnapshot> snapshots();
  // The label of the key window, or empty.
  std::string key_label();

  // The outside world moves the focus: true makes the window key (the
  // previous key window hears focus lost first) and reports focus gained;
  // focus gained on an unmapped window is ignored (answers false, as X11
  // grants no focus to it). False takes the key away and reports focus lost,
  // also when the window was not key. False for an unknown label.
  bool set_focus(std::string_view label, bool focused);

 private:
  friend class HeadlessPanelWindow;
  // Makes `label` the key window (empty: none), then reports focus lost to
  // the window that held it and focus gained to the new one.
  void hand_key_to(const std::string& label);

  std::shared_ptr<HeadlessScreens> screens_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<HeadlessPanelWindow>, std::less<>> windows_;
  std::string key_;
};

}  // namespace jorvabel::platform::headless
