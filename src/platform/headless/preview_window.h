// The in-process preview window: records what it is asked to do and lets a
// test close it as a user would. Failure switch: "set_items".
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/fail_switch.h"
#include "platform/preview_window.h"

namespace jorvabel::platform::headless {

class HeadlessPreviewWindow : public platform::PreviewWindow {
 public:
  struct Counters {
    int set_items = 0;
    int reloads = 0;  // reloads that found the list changed
    int shows = 0;    // show() calls
    int hides = 0;    // hide() calls and user closes
  };

  error::Result<void> set_items(std::vector<std::string> file_urls, std::string title) override;
  void reload_if_changed() override;
  void show() override;
  void hide() override;
  bool is_visible() const override;
  bool has_focus() const override;
  void set_closed_handler(std::function<void()> handler) override;

  // The user closes the window (Space or Escape): hidden, then the closed
  // handler runs. Call on the main thread; no effect when hidden.
  void close_by_user();
  // Whether the visible window holds the keyboard focus.
  void set_focused(bool focused);
  // Failure switch: "set_items" (the window refuses the item).
  FailSwitch& failures() { return failures_; }

  Counters counters() const;
  // One line per operation in order: "set_items <url> ...", "reload",
  // "show", "hide", "closed by user".
  std::vector<std::string> log() const;
  // The items shown now (after the last reload).
  std::vector<std::string> shown_items() const;
  // The title given with the items shown now.
  std::string shown_title() const;

 private:
  FailSwitch failures_{{"set_items"}};
  mutable std::mutex mutex_;
  Counters counters_;
  std::vector<std::string> log_;
  std::vector<std::string> items_;
  std::vector<std::string> shown_;
  std::string title_;
  std::string shown_title_;
  bool changed_ = false;
  bool visible_ = false;
  bool focused_ = false;
  std::function<void()> closed_;
};

}  // namespace jorvabel::platform::headless
