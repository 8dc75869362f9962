/*
 * Answers each query about monitors and the pointer by asking GDK's default display at that
 * moment, so no list is kept that could go stale when monitors change. Both monitor queries
 * convert through screen_of, as GtkPanelWindow does, and come back empty without a display.
 */
#include "platform/linux/gdk_screens.h"

#include <gtk/gtk.h>

#include "platform/linux/gtk_panel_window.h"

namespace jorvabel::platform::linux_desktop {

std::vector<Screen> GdkScreens::screens() {
  std::vector<Screen> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) out.push_back(screen_of(monitor));
  }
  return out;
}

std::optional<Screen> GdkScreens::main_screen() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // X servers without RandR outputs (Xvfb) name no primary: the first one is it.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return screen_of(monitor);
}

Point GdkScreens::pointer() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  // The device reports desktop-wide coordinates, the same space as the monitors' geometry, so the
  // point can be matched against the Screen rectangles.
  int x = 0, y = 0;
  gdk_device_get_position(device, nullptr, &x, &y);
  return Point{double(x), double(y)};
}

}  // namespace jorvabel::platform::linux_desktop
