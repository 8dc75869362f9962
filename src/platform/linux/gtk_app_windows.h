// Windows built while the program runs (the permission guide) on GTK: an
// ordinary titled window of the shared web context whose page talks to the
// program under the window's label, and dragging a file out of it.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app_windows.h"
#include "platform/linux/gtk_panel_window.h"

namespace jorvabel::platform::linux_desktop {

class GtkAppWindows final : public AppWindows {
 public:
  // `context`, `messages` and `windows` outlive this; `drag_icon_png` is the
  // 64 x 64 icon a dragged file shows. Main thread.
  GtkAppWindows(WebContext& context, PageMessages& messages, std::shared_ptr<GtkPanelWindows> windows,
                std::vector<std::uint8_t> drag_icon_png);
  ~GtkAppWindows() override;
  GtkAppWindows(const GtkAppWindows&) = delete;
  GtkAppWindows& operator=(const GtkAppWindows&) = delete;

  bool exists(std::string_view label) override;
  error::Result<void> build(const WindowOptions& options) override;
  error::Result<void> show(std::string_view label) override;
  error::Result<void> focus(std::string_view label) override;
  error::Result<void> post_close(std::string_view label) override;
  std::optional<Point> pointer_in(std::string_view label) override;
  error::Result<void> drag_file(std::string_view label, const std::filesystem::path& path, Rect square) override;

  // The built window, or null (the desktop's control lines read it).
  std::shared_ptr<GtkPanelWindow> gtk_window(std::string_view label) const;

 private:
  struct Built;
  static void on_destroy(GtkWidget* widget, gpointer data);
  static void on_drag_data_get(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint info, guint time,
                               gpointer self);
  static void on_drag_end(GtkWidget*, GdkDragContext* context, gpointer self);

  WebContext& context_;
  PageMessages& messages_;
  std::shared_ptr<GtkPanelWindows> windows_;
  GdkPixbuf* drag_icon_ = nullptr;
  std::map<std::string, std::unique_ptr<Built>, std::less<>> built_;
  // The drag in progress: its context (not owned) and the uri-list it offers.
  GdkDragContext* drag_context_ = nullptr;
  std::string drag_uri_list_;
};

}  // namespace jorvabel::platform::linux_desktop
