/*
 * Holds a pending list and a shown list: set_items() fills the first, and reload_if_changed()
 * copies it to the second. Showing, hiding and focus are separate flags that do not touch either
 * list. Accepted operations are counted and logged under one mutex, so the counters and the log
 * agree.
 */
#include "platform/headless/preview_window.h"

#include <utility>

namespace jorvabel::platform::headless {

error::Result<void> HeadlessPreviewWindow::set_items(std::vector<std::string> file_urls, std::string title) {
  if (auto refused = failures_.check("set_items"); !refused) return refused;
  std::lock_guard lock(mutex_);
  // All URLs are checked before any state changes, so one bad entry rejects the whole list and the
  // earlier items stay. An empty list passes.
  for (const auto& url : file_urls) {
    if (!url.starts_with("file:///")) return std::unexpected(error::AppError::platform("not a file URL: " + url));
  }
  std::string line = "set_items";
  for (const auto& url : file_urls) line += " " + url;
  log_.push_back(std::move(line));
  ++counters_.set_items;
  items_ = std::move(file_urls);
  title_ = std::move(title);
  // Set without comparing, so giving the same list again still causes a reload.
  changed_ = true;
  return {};
}

void HeadlessPreviewWindow::reload_if_changed() {
  std::lock_guard lock(mutex_);
  // Two set_items() calls before one reload count as a single reload, and only the second list is
  // ever shown.
  if (!changed_) return;
  changed_ = false;
  shown_ = items_;
  shown_title_ = title_;
  ++counters_.reloads;
  log_.push_back("reload");
}

void HeadlessPreviewWindow::show() {
  std::lock_guard lock(mutex_);
  ++counters_.shows;
  visible_ = true;
  log_.push_back("show");
}

// Does not run the closed handler, which is kept for closes by the user, and counts even when
// already hidden.
void HeadlessPreviewWindow::hide() {
  std::lock_guard lock(mutex_);
  ++counters_.hides;
  visible_ = false;
  focused_ = false;
  log_.push_back("hide");
}

bool HeadlessPreviewWindow::is_visible() const {
  std::lock_guard lock(mutex_);
  return visible_;
}

bool HeadlessPreviewWindow::has_focus() const {
  std::lock_guard lock(mutex_);
  // set_focused(true) on a hidden window is remembered but takes effect only after show().
  return visible_ && focused_;
}

void HeadlessPreviewWindow::set_closed_handler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  closed_ = std::move(handler);
}

void HeadlessPreviewWindow::close_by_user() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (!visible_) return;
    visible_ = false;
    focused_ = false;
    ++counters_.hides;
    log_.push_back("closed by user");
    // Copied under the lock, so replacing the handler meanwhile cannot disturb the call.
    handler = closed_;
  }
  if (handler) handler();  // outside the lock: the handler may ask about the window
}

void HeadlessPreviewWindow::set_focused(bool focused) {
  std::lock_guard lock(mutex_);
  focused_ = focused;
}

HeadlessPreviewWindow::Counters HeadlessPreviewWindow::counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

std::vector<std::string> HeadlessPreviewWindow::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<std::string> HeadlessPreviewWindow::shown_items() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

}  // namespace jorvabel::platform::headless

namespace jorvabel::platform::headless {

std::string HeadlessPreviewWindow::shown_title() const {
  std::lock_guard lock(mutex_);
  return shown_title_;
}

}  // namespace jorvabel::platform::headless
