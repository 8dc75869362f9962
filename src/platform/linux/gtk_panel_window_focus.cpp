// The panel window's focus: focus-in and focus-out as the panel code hears
// them, keyboard grabs that only borrow the focus, and the window manager's
// move that the title strip asks for.
#include <gdk/gdkx.h>

#include <utility>

#include "platform/linux/gtk_panel_window.h"
#include "platform/linux/x11_focus_change.h"

namespace jorvabel::platform::linux_desktop {

gboolean GtkPanelWindow::on_focus_in(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  // X11 grants focus asynchronously: a focus-in that arrives after the
  // window was hidden again says nothing about a shown panel.
  if (!gtk_widget_get_mapped(widget)) return FALSE;
  window->awaiting_focus_ = false;
  if (window->focus_handler_) window->focus_handler_(true);
  return FALSE;
}

gboolean GtkPanelWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  // GTK reports a keyboard grab as a focus-out; the focus is ours again
  // when it ends (on_x_event reports one that moves elsewhere meanwhile).
  if (window->keyboard_grabbed_) return FALSE;
  if (window->focus_handler_) window->focus_handler_(false);
  return FALSE;
}

gboolean GtkPanelWindow::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  if (event->type == GDK_BUTTON_PRESS) {
    window->press_ = Press{event->button, event->time, int(event->x_root), int(event->y_root), true};
  }
  return FALSE;
}

gboolean GtkPanelWindow::on_release(GtkWidget*, GdkEventButton*, gpointer self) {
  static_cast<GtkPanelWindow*>(self)->press_.held = false;
  return FALSE;
}

GdkFilterReturn GtkPanelWindow::on_x_event(GdkXEvent* native, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  auto change = read_focus_change(*static_cast<XEvent*>(native), window->xi_opcode_);
  GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window->window_));
  // GDK knows the toplevel and the hidden child it keeps the focus on by
  // the same window.
  if (!change || !own || gdk_x11_window_lookup_for_display(gdk_window_get_display(own), change->window) != own) {
    return GDK_FILTER_CONTINUE;
  }
  if (change->grab_began()) {
    window->keyboard_grabbed_ = gtk_widget_get_mapped(GTK_WIDGET(window->window_));
  } else if (change->focus_in) {
    window->keyboard_grabbed_ = false;
  } else if (change->moved_while_grabbed() && std::exchange(window->keyboard_grabbed_, false)) {
    // GTK said "focus out" when the grab began; this is the real loss.
    if (window->focus_handler_) window->focus_handler_(false);
  }
  return GDK_FILTER_CONTINUE;
}

void GtkPanelWindow::begin_move() {
  // The page asks after its own mousedown: a button released meanwhile
  // (a click) must not leave the window manager moving the window.
  if (!std::exchange(press_.held, false)) return;
  gtk_window_begin_move_drag(window_, int(press_.button), press_.x_root, press_.y_root, press_.time);
}

}  // namespace jorvabel::platform::linux_desktop
