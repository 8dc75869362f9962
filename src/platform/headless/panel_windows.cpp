/*
 * Keeps each window's state behind that window's own mutex, and the table of windows and the key
 * label behind the owner's mutex. Requests that answer a Result consult the window's switch before
 * changing anything. Focus changes go through the owner, which swaps the key label under its lock
 * and then calls the handlers with no lock held. The two kinds of mutex are taken one after the
 * other, never nested, so a handler may call back into either object without deadlock.
 */
#include "platform/headless/panel_windows.h"

#include <utility>

namespace jorvabel::platform::headless {
namespace {

// Every name passed to failures_.check() or failures_.failure() in this class must be listed here,
// as this list is what each window's switch is built with.
std::vector<std::string> window_operations() {
  return {"is_focused",     "is_visible", "inner_size",    "scale_factor", "current_monitor", "set_inner_size",
          "center",         "focus_webview", "make_panel", "make_key",     "order_out",       "prevents_activation",
          "show",           "focus"};
}

// A window belongs to the screen that contains its centre: {220, 80, 840, 640} has its centre at
// (640, 400). The first match in list order wins where screens overlap, and a window centred off
// every screen has none.
std::optional<Screen> screen_holding(HeadlessScreens& screens, Rect frame) {
  Point centre{frame.x + frame.width / 2, frame.y + frame.height / 2};
  for (const auto& s : screens.screens()) {
    if (s.frame.contains(centre)) return s;
  }
  return std::nullopt;
}

}  // namespace

HeadlessPanelWindow::HeadlessPanelWindow(HeadlessPanelWindows& owner, std::string label, Rect frame)
    : owner_(owner), label_(std::move(label)), failures_(window_operations()), frame_(frame) {}

// Answers a copy, so the caller can run it after the lock is gone and a handler that replaces
// itself does no harm to the running one.
FocusHandler HeadlessPanelWindow::handler() const {
  std::lock_guard lock(mutex_);
  return focus_handler_;
}

error::Result<bool> HeadlessPanelWindow::is_focused() {
  if (auto failed = failures_.check("is_focused"); !failed) return std::unexpected(failed.error());
  return is_key();
}

error::Result<bool> HeadlessPanelWindow::is_visible() {
  if (auto failed = failures_.check("is_visible"); !failed) return std::unexpected(failed.error());
  std::lock_guard lock(mutex_);
  return visible_;
}

error::Result<Size> HeadlessPanelWindow::inner_size() {
  if (auto failed = failures_.check("inner_size"); !failed) return std::unexpected(failed.error());
  // frame() locks mutex_ itself, so it must run before the lock below; std::mutex cannot be taken
  // twice by one thread.
  Rect f = frame();
  double scale = 1.0;
  if (auto monitor = screen_holding(*owner_.screens_, f)) scale = monitor->scale_factor;
  std::lock_guard lock(mutex_);
  double bar = decorated_ ? title_bar_height_ : 0;
  // Physical pixels of the content without the title bar: a decorated 840 × 640 frame with a 28
  // bar at scale 2 gives 1680 × 1224.
  return Size{f.width * scale, (f.height - bar) * scale};
}

error::Result<double> HeadlessPanelWindow::scale_factor() {
  if (auto failed = failures_.check("scale_factor"); !failed) return std::unexpected(failed.error());
  auto monitor = screen_holding(*owner_.screens_, frame());
  return monitor ? monitor->scale_factor : 1.0;
}

error::Result<std::optional<Screen>> HeadlessPanelWindow::current_monitor() {
  if (auto failed = failures_.check("current_monitor"); !failed) return std::unexpected(failed.error());
  return screen_holding(*owner_.screens_, frame());
}

// Takes logical units while inner_size() answers scaled ones: setting 800 × 600 on a screen of
// scale 2 reads back as 1600 × 1200. The origin stays, so the window grows from its x and y.
error::Result<void> HeadlessPanelWindow::set_inner_size(Size logical) {
  if (auto failed = failures_.check("set_inner_size"); !failed) return failed;
  std::lock_guard lock(mutex_);
  frame_.width = logical.width;
  frame_.height = logical.height + (decorated_ ? title_bar_height_ : 0);
  return {};
}

error::Result<void> HeadlessPanelWindow::center() {
  if (auto failed = failures_.check("center"); !failed) return failed;
  auto monitor = screen_holding(*owner_.screens_, frame());
  // A window off every screen is centred on the main screen; with no main screen either, it stays
  // put and the call still succeeds.
  if (!monitor) monitor = owner_.screens_->main_screen();
  if (!monitor) return {};
  std::lock_guard lock(mutex_);
  // On a 1280 × 800 screen at the origin, an 840 × 640 window lands at (220, 80).
  frame_.x = monitor->frame.x + (monitor->frame.width - frame_.width) / 2;
  frame_.y = monitor->frame.y + (monitor->frame.height - frame_.height) / 2;
  return {};
}

error::Result<void> HeadlessPanelWindow::focus_webview() {
  if (auto failed = failures_.check("focus_webview"); !failed) return failed;
  std::lock_guard lock(mutex_);
  webview_focused_ = true;
  return {};
}

void HeadlessPanelWindow::set_decorated(bool decorated) {
  std::lock_guard lock(mutex_);
  decorated_ = decorated;
}

void HeadlessPanelWindow::show_and_focus() {
  {
    // Visible first, since is_key() answers false for a hidden window and the focus handler may
    // ask.
    std::lock_guard lock(mutex_);
    visible_ = true;
  }
  owner_.hand_key_to(label_);
}

error::Result<void> HeadlessPanelWindow::show() {
  if (auto failed = failures_.check("show"); !failed) return failed;
  std::lock_guard lock(mutex_);
  visible_ = true;
  return {};
}

error::Result<void> HeadlessPanelWindow::focus() {
  if (auto failed = failures_.check("focus"); !failed) return failed;
  // The answer of set_focus() is dropped, so focusing a hidden window succeeds here without moving
  // the key.
  owner_.set_focus(label_, true);
  return {};
}

void HeadlessPanelWindow::set_focus_handler(FocusHandler handler) {
  std::lock_guard lock(mutex_);
  focus_handler_ = std::move(handler);
}

error::Result<void> HeadlessPanelWindow::make_panel() {
  if (auto failed = failures_.check("make_panel"); !failed) return failed;
  std::lock_guard lock(mutex_);
  panel_ = true;
  return {};
}

bool HeadlessPanelWindow::is_panel() const {
  std::lock_guard lock(mutex_);
  return panel_;
}

void HeadlessPanelWindow::set_collection_behavior(std::uint64_t behavior) {
  std::lock_guard lock(mutex_);
  collection_behavior_ = behavior;
}

void HeadlessPanelWindow::set_style_mask(std::uint64_t mask) {
  std::lock_guard lock(mutex_);
  style_mask_ = mask;
}

bool HeadlessPanelWindow::set_prevents_activation() {
  if (failures_.failure("prevents_activation")) return false;
  std::lock_guard lock(mutex_);
  prevents_activation_ = true;
  return true;
}

void HeadlessPanelWindow::show_and_make_key() {
  {
    std::lock_guard lock(mutex_);
    visible_ = true;
  }
  // The switch is read after the window is shown, so a refused focus leaves a visible window and
  // the key where it was.
  if (!failures_.failure("make_key")) owner_.hand_key_to(label_);
}

void HeadlessPanelWindow::order_out() {
  if (failures_.failure("order_out")) return;
  {
    // Hidden before the key is given up, so a handler that hears focus lost already finds the
    // window invisible. This is also the one place that clears webview_focused_; losing the key to
    // another window keeps it.
    std::lock_guard lock(mutex_);
    visible_ = false;
    webview_focused_ = false;
  }
  bool was_key = false;
  {
    std::lock_guard lock(owner_.mutex_);
    // Only the holder clears the key, so hiding a window that is not key leaves the other's focus
    // alone and reports nothing.
    if (owner_.key_ == label_) {
      owner_.key_.clear();
      was_key = true;
    }
  }
  if (was_key) {
    if (auto h = handler()) h(false);
  }
}

bool HeadlessPanelWindow::is_key() {
  {
    std::lock_guard lock(mutex_);
    if (!visible_) return false;
  }
  return owner_.key_label() == label_;
}

Rect HeadlessPanelWindow::frame() {
  std::lock_guard lock(mutex_);
  return frame_;
}

// The reverse of the bar subtraction in inner_size(), without scaling: content of 360 × 604 needs
// a 360 × 632 frame while a 28 bar is shown.
Size HeadlessPanelWindow::frame_size_for_content(Size content) {
  std::lock_guard lock(mutex_);
  return {content.width, content.height + (decorated_ ? title_bar_height_ : 0)};
}

void HeadlessPanelWindow::set_frame(Rect frame) {
  std::lock_guard lock(mutex_);
  frame_ = frame;
}

void HeadlessPanelWindow::set_title_bar_height(double height) {
  std::lock_guard lock(mutex_);
  title_bar_height_ = height;
}

WindowSnapshot HeadlessPanelWindow::snapshot() const {
  // Asked before mutex_ is taken, to keep the owner's lock from nesting inside the window's.
  bool key = owner_.key_label() == label_;
  std::lock_guard lock(mutex_);
  // The values fill WindowSnapshot by position, so their order must follow the order of its
  // fields.
  return {label_,      visible_,    visible_ && key,      frame_,          decorated_,
          panel_,      collection_behavior_, style_mask_, prevents_activation_, webview_focused_};
}

HeadlessPanelWindows::HeadlessPanelWindows(std::shared_ptr<HeadlessScreens> screens) : screens_(std::move(screens)) {
  auto make = [this](const std::string& label, Rect frame) {
    // The constructor is private, which rules out std::make_shared. Each window keeps a reference
    // to this object, so the owner must outlive every window pointer it hands out.
    windows_.emplace(label, std::shared_ptr<HeadlessPanelWindow>(new HeadlessPanelWindow(*this, label, frame)));
  };
  make("main", {220, 80, 840, 640});
  make("quick", {460, 6, 360, 604});
}

std::shared_ptr<PanelWindow> HeadlessPanelWindows::window(std::string_view label) { return headless(label); }

std::shared_ptr<HeadlessPanelWindow> HeadlessPanelWindows::headless(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

void HeadlessPanelWindows::remove(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
  // The key is dropped without calling the removed window's handler.
  if (key_ == label) key_.clear();
}

std::vector<WindowSnapshot> HeadlessPanelWindows::snapshots() {
  // Pointers are collected first because snapshot() calls key_label(), which takes mutex_ again
  // and would deadlock inside the loop under the lock. They come out sorted by label, as the map
  // holds them.
  std::vector<std::shared_ptr<HeadlessPanelWindow>> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [label, w] : windows_) all.push_back(w);
  }
  std::vector<WindowSnapshot> out;
  for (const auto& w : all) out.push_back(w->snapshot());
  return out;
}

std::string HeadlessPanelWindows::key_label() {
  std::lock_guard lock(mutex_);
  return key_;
}

bool HeadlessPanelWindows::set_focus(std::string_view label, bool focused) {
  auto w = headless(label);
  if (!w) return false;
  if (focused) {
    {
      std::lock_guard lock(w->mutex_);
      if (!w->visible_) return false;
    }
    std::string previous;
    {
      std::lock_guard lock(mutex_);
      // Reading the old holder and storing the new one is a single step under the lock. With
      // "main" key, focusing "quick" then tells "main" false and afterwards "quick" true.
      previous = std::exchange(key_, std::string(label));
    }
    if (!previous.empty() && previous != label) {
      if (auto old = headless(previous)) {
        if (auto h = old->handler()) h(false);
      }
    }
    // Reported even if the window was already key, unlike hand_key_to(), which stays silent then.
    if (auto h = w->handler()) h(true);
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    if (key_ == label) key_.clear();
  }
  if (auto h = w->handler()) h(false);
  return true;
}

// Does not look at visibility: callers show the window first. A label that is already key returns
// early, so showing a focused window again raises no second event.
void HeadlessPanelWindows::hand_key_to(const std::string& label) {
  std::string previous;
  {
    std::lock_guard lock(mutex_);
    if (key_ == label) return;
    previous = std::exchange(key_, label);
  }
  if (!previous.empty()) {
    if (auto old = headless(previous)) {
      if (auto h = old->handler()) h(false);
    }
  }
  if (auto now = headless(label)) {
    if (auto h = now->handler()) h(true);
  }
}

}  // namespace jorvabel::platform::headless
