/*
 * Takes a snapshot of the desktop by asking GTK, WebKit and the set's services for their present
 * values. Everything is copied into plain structs, so the caller needs no toolkit header and holds
 * nothing that changes later.
 */
#include "platform/linux/desktop_state.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/linux/desktop.h"
#include "platform/linux/desktop_status_item.h"
#include "platform/linux/gtk_panel_window.h"
#include "platform/linux/x11_activation.h"
#include "platform/linux/x11_hotkeys.h"
#include "platform/linux/xdg_autostart.h"

namespace jorvabel::platform::linux_desktop {
namespace {

WindowState window_state(const GtkPanelWindow& window) {
  GtkWindow* gtk = window.gtk_window();
  GdkRectangle frame{};
  // A window not yet realised has no GdkWindow, hence the null test. The extents include the
  // window manager's title bar and borders, so they can exceed the window's own size.
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk)); gdk && gtk_widget_get_mapped(GTK_WIDGET(gtk))) {
    gdk_window_get_frame_extents(gdk, &frame);
  }
  // Null before the first load, and a std::string must not be built from a null pointer.
  const char* uri = webkit_web_view_get_uri(window.web_view());
  // gboolean is an int, which braces refuse to narrow to bool, so these conversions are spelled
  // out.
  return WindowState{.label = window.label(),
                     .visible = window.on_screen(),
                     .active = bool(gtk_window_is_active(gtk)),
                     .decorated = bool(gtk_window_get_decorated(gtk)),
                     .resizable = bool(gtk_window_get_resizable(gtk)),
                     .panel = window.is_panel(),
                     .frame = {frame.x, frame.y, frame.width, frame.height},
                     .uri = uri ? uri : ""};
}

}  // namespace

DesktopState desktop_state(const LinuxDesktop& desktop) {
  DesktopState state;
  for (const auto& window : desktop.windows->all()) state.windows.push_back(window_state(*window));
  state.hotkeys = desktop.hotkeys->held();
  state.status_form = desktop.status_item->form();
  state.status_bus_name = desktop.status_item->bus_name();
  state.status_icon_rect = desktop.status_item->icon_rect();
  const auto& presses = desktop.activation->presses();
  state.presses_seen = presses.seen;
  state.presses_outside = presses.outside;
  state.login_item = desktop.login_item->is_enabled();
  return state;
}

}  // namespace jorvabel::platform::linux_desktop
