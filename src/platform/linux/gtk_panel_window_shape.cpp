// The panel window's visual, margin and X shape: an RGBA window holding the
// page's margin while a compositor blends it, else the panel's own size with
// its corners cut; and the veil (an empty shape) of a show not painted yet.
#include <algorithm>
#include <cmath>

#include "platform/linux/gtk_panel_window.h"

namespace jorvabel::platform::linux_desktop {

void GtkPanelWindow::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  static_cast<GtkPanelWindow*>(self)->apply_shape(allocation->width, allocation->height);
}

void GtkPanelWindow::on_composited_changed(GdkScreen* screen, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  // A new visual needs a new X window: a shown panel keeps its own until it hides.
  if (gtk_widget_get_visible(GTK_WIDGET(window->window_))) {
    window->compositing_changed_ = true;
    return;
  }
  window->follow_compositing(gdk_screen_is_composited(screen));
}

void GtkPanelWindow::follow_compositing(bool composited) {
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkScreen* screen = gtk_widget_get_screen(widget);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  composited = composited && rgba;
  bool realized = gtk_widget_get_realized(widget);
  if (realized && composited == composited_) return;
  Rect logical = frame();
  if (realized) gtk_widget_unrealize(widget);
  composited_ = composited;
  gtk_widget_set_visual(widget, composited ? rgba : gdk_screen_get_system_visual(screen));
  webkit_user_content_manager_remove_style_sheet(content_, no_margin_);
  if (!composited) webkit_user_content_manager_add_style_sheet(content_, no_margin_);
  paint_background();
  // The same frame for the shell, the window itself now with or without the margin.
  int width = int(logical.width - 2 * margin()), height = int(logical.height - 2 * margin());
  int request_width = -1, request_height = -1;
  gtk_widget_get_size_request(widget, &request_width, &request_height);
  if (request_width >= 0 || request_height >= 0) gtk_widget_set_size_request(widget, width, height);
  gtk_window_set_default_size(window_, width, height);
  gtk_window_resize(window_, width, height);
  if (realized) {
    gtk_window_move(window_, int(logical.x + margin()), int(logical.y + margin()));
    gtk_widget_realize(widget);
    // A new X window: the web view has no surface in it yet, and its first
    // frames there come out black. Its next show is drawn off the screens
    // first, as the window's very first show is.
    warmed_ = false;
  }
  apply_shape(width, height);
}

void GtkPanelWindow::apply_shape(int width, int height) {
  GtkWidget* widget = GTK_WIDGET(window_);
  if (veiled_) {
    cairo_region_t* nothing = cairo_region_create();
    gtk_widget_shape_combine_region(widget, nothing);
    cairo_region_destroy(nothing);
  } else if (composited_) {
    gtk_widget_shape_combine_region(widget, nullptr);
  } else {
    cut_corners(width, height);
  }
}

void GtkPanelWindow::cut_corners(int width, int height) {
  int radius = std::min({int(radius_), width / 2, height / 2});
  cairo_rectangle_int_t middle{0, radius, width, height - 2 * radius};
  cairo_region_t* region = cairo_region_create_rectangle(&middle);
  // A pixel stays when its centre is inside the corner's circle.
  for (int row = 0; row < radius; ++row) {
    double dy = radius - row - 0.5;
    int inset = int(std::ceil(radius - std::sqrt(double(radius) * radius - dy * dy) - 0.5));
    cairo_rectangle_int_t top{inset, row, width - 2 * inset, 1};
    cairo_rectangle_int_t bottom{inset, height - 1 - row, width - 2 * inset, 1};
    cairo_region_union_rectangle(region, &top);
    cairo_region_union_rectangle(region, &bottom);
  }
  gtk_widget_shape_combine_region(GTK_WIDGET(window_), region);
  cairo_region_destroy(region);
}

}  // namespace jorvabel::platform::linux_desktop
