// A panel window on GTK: an undecorated, kept-above GtkWindow holding one
// web view of the shared context, loading a page of the program's own origin.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/page_messages.h"
#include "platform/linux/web_context.h"
#include "platform/panel_window.h"

namespace jorvabel::platform::linux_desktop {

struct WindowDefinition {
  std::string label;
  std::string path;  // the page: "/" or "/quick"
  double width = 0;
  double height = 0;
  bool center = false;
  // An ordinary window built while the program runs (the permission guide)
  // instead of a panel: titled and framed, in the taskbar, not resizable,
  // with its content held at width x height, kept above the others, and
  // ended for good by its close button.
  bool ordinary = false;
  std::string title;
};

class GtkPanelWindow final : public PanelWindow {
 public:
  // Creates the window hidden, its web view loading `definition.path`.
  // `messages` and `context` must outlive the window. Main thread.
  GtkPanelWindow(const WindowDefinition& definition, WebContext& context, PageMessages& messages,
                 std::string_view feed_origin = {});
  ~GtkPanelWindow() override;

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
  bool is_panel() const override { return panel_; }
  void set_collection_behavior(std::uint64_t behavior) override;
  void set_style_mask(std::uint64_t mask) override;
  bool set_prevents_activation() override;
  void show_and_make_key() override;
  void order_out() override;
  bool is_key() override;
  Rect frame() override;
  Size frame_size_for_content(Size content) override;
  void set_frame(Rect frame) override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Runs `script` in the page; the result is not awaited.
  void evaluate(const std::string& script);
  // Starts a move of the window with the pointer (a drag strip was pressed).
  void begin_move();
  // True from a show that asks for the focus until the focus arrives or the
  // window is hidden: the window manager grants it some time after the show.
  bool awaiting_focus() const { return awaiting_focus_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

 private:
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer);

  std::string label_;
  PageMessages& messages_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  FocusHandler focus_handler_;
  bool panel_ = false;
  bool awaiting_focus_ = false;
};

// Screens from GDK monitors, in desktop coordinates.
Screen screen_of(GdkMonitor* monitor);

class GtkPanelWindows final : public PanelWindows {
 public:
  void add(std::shared_ptr<GtkPanelWindow> window) { windows_.push_back(std::move(window)); }
  // Windows built while the program runs: they hear events like the panels
  // but are never panels (window() does not find them).
  void add_built(std::shared_ptr<GtkPanelWindow> window) { built_.push_back(std::move(window)); }
  void remove_built(std::string_view label) {
    std::erase_if(built_, [label](const auto& w) { return w->label() == label; });
  }
  const std::vector<std::shared_ptr<GtkPanelWindow>>& built() const { return built_; }
  std::shared_ptr<PanelWindow> window(std::string_view label) override;
  const std::vector<std::shared_ptr<GtkPanelWindow>>& all() const { return windows_; }
  std::shared_ptr<GtkPanelWindow> gtk_window(std::string_view label) const;

 private:
  std::vector<std::shared_ptr<GtkPanelWindow>> windows_;
  std::vector<std::shared_ptr<GtkPanelWindow>> built_;
};

}  // namespace jorvabel::platform::linux_desktop
