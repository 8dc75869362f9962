// The panel window's focus: focus-in and focus-out as the panel code hears
// them, keyboard grabs that only borrow the focus, every key reaching the
// page, and the window manager's move that the title strip asks for.
#include <gdk/gdkx.h>

#include <algorithm>
#include <utility>

#include "platform/linux/gtk_panel_window.h"
#include "platform/linux/x11_focus_change.h"

namespace jorvabel::platform::linux_desktop {

bool GtkPanelWindow::server_focus_is_here() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return false;
  GdkDisplay* display = gdk_window_get_display(gdk);
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Window ours = GDK_WINDOW_XID(gdk);
  // A window of the chain may go meanwhile: its error is no failure here.
  gdk_x11_display_error_trap_push(display);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(x, &focus, &revert);
  bool here = false;
  for (Window at = focus; at != None && at != PointerRoot && !here;) {
    here = at == ours;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (here || !XQueryTree(x, at, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    at = parent == root ? None : parent;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return here;
}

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

// WebKit answers a key in two passes: the web view sends it to the page and,
// when the page leaves it unhandled, sends the same event through GTK once
// more, marked to pass the view by, so that the window's own bindings see
// it. When that second pass finds the window hidden (the key hid the panel,
// or the global chord's modifiers were still on their way) GTK drops it and
// the mark stays: the first key of the next show passes the view by unseen
// by the page, and an arrow key even moves GTK's focus out of the page.
// on_key notes each event the view is given; on_key_passed_by hears those
// the view passed on, and gives one it never sent to the page back to it:
// the stale mark is spent, so this time the page gets the key.
gboolean GtkPanelWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  KeySeen key{event->type, event->time, event->hardware_keycode};
  window->key_seen_before_ = std::ranges::find(window->keys_seen_, key) != window->keys_seen_.end();
  if (!window->key_seen_before_) {
    window->keys_seen_[window->next_key_seen_] = key;
    window->next_key_seen_ = (window->next_key_seen_ + 1) % window->keys_seen_.size();
  }
  return FALSE;
}

gboolean GtkPanelWindow::on_key_passed_by(GtkWidget* view, GdkEventKey* event, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  // The second pass of a key the page left unhandled: the window's bindings have it.
  if (window->key_seen_before_) return FALSE;
  gboolean handled = FALSE;
  g_signal_emit_by_name(view, event->type == GDK_KEY_PRESS ? "key-press-event" : "key-release-event", event,
                        &handled);
  return handled;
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
