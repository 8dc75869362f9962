// The preview window on the Linux desktop: a GTK top-level window of our own
// process, kept above the panels, that never takes activation when it is
// shown (so showing it is no focus loss for a panel). It shows a picture, a
// text, or the facts of any other file; Space and Escape close it, as does
// its close button, and each such close runs the closed handler.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/preview_window.h"

namespace jorvabel::platform::linux_desktop {

class GtkPreviewWindow : public platform::PreviewWindow {
 public:
  // Makes no widget yet: the window is built on the main thread at its
  // first reload or show. GTK must be initialised before then.
  GtkPreviewWindow() = default;
  ~GtkPreviewWindow() override;
  GtkPreviewWindow(const GtkPreviewWindow&) = delete;
  GtkPreviewWindow& operator=(const GtkPreviewWindow&) = delete;

  error::Result<void> set_items(std::vector<std::string> file_urls, std::string title) override;
  void reload_if_changed() override;
  void show() override;
  void hide() override;
  bool is_visible() const override { return visible_.load(); }
  bool has_focus() const override { return visible_.load() && focused_.load(); }
  void set_closed_handler(std::function<void()> handler) override;

  // The X window id of the shown window (0 before the first show); for tests.
  unsigned long xid() const;
  // The GTK window (null before the first show); for tests, main thread.
  GtkWidget* widget() const { return window_; }

 private:
  void ensure_window();
  void load(const std::string& path, const std::string& title);
  void close_by_user();

  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);

  mutable std::mutex mutex_;  // items_, title_, changed_, closed_
  std::vector<std::string> items_;  // file paths, decoded from the URLs
  std::string title_;               // the window's title for items_; empty: the file's name
  bool changed_ = false;
  std::function<void()> closed_;

  std::atomic<bool> visible_{false};
  std::atomic<bool> focused_{false};
  // Main thread only.
  GtkWidget* window_ = nullptr;
  GtkWidget* content_ = nullptr;
};

}  // namespace jorvabel::platform::linux_desktop
