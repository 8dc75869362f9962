/*
 * Shows the status item as a status notifier over D-Bus where a watcher runs, and otherwise as a
 * tray icon. install prepares both forms; the callback given to the notifier hides the icon when
 * the notifier is shown and brings it back when it is not, so the form can change after
 * installation. A missing bus or notifier is only logged, while icons that cannot be decoded or a
 * tray icon that fails make install fail.
 */
#include "platform/linux/desktop_status_item.h"

#include <gdk/gdkx.h>

#include <filesystem>
#include <string>

#include "platform/linux/icon_pixbuf.h"
#include "support/log.h"

namespace jorvabel::platform::linux_desktop {
namespace {

constexpr std::string_view kLogTarget = "jorvabel_lib::tray";

// Blocks for at most one second; an error or no answer counts as no watcher.
bool watcher_running(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// An XEmbed system tray owns the selection _NET_SYSTEM_TRAY_S<screen>.
bool system_tray_present() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  // For screen 0 the name is _NET_SYSTEM_TRAY_S0.
  std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(xdisplay));
  return XGetSelectionOwner(xdisplay, XInternAtom(xdisplay, name.c_str(), False)) != None;
}

}  // namespace

// The caller owns the returned reference and must release it; null means no bus.
GDBusConnection* session_bus() {
  // GIO would otherwise autolaunch a bus that outlives us.
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  // A bus counts as configured when its address is set or a file named bus exists in the runtime
  // directory. The error_code overload keeps an unreadable directory from throwing.
  bool configured = (address && *address) ||
                    (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored));
  if (!configured) return nullptr;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    support::log::warn(kLogTarget, "no session bus, the status item is a tray icon: {}",
                       error ? error->message : "unknown error");
    if (error) g_error_free(error);
  }
  return bus;
}

DesktopStatusItem::~DesktopStatusItem() = default;

error::Result<void> DesktopStatusItem::install(StatusItemDefinition definition) {
  auto images = IconPixbufs::decode(definition.icon_pngs);
  if (!images) return std::unexpected(images.error());
  // The old notifier goes before a new one is made, but only after the icons have decoded, so bad
  // icons leave the present item as it is.
  notifier_.reset();
  GDBusConnection* bus = session_bus();
  if (bus) {
    auto notifier = StatusNotifierItem::create(
        bus, definition, *images, [this](bool shown) { icon_.set_visible(!shown); }, dismissed_);
    if (notifier) {
      notifier_ = std::move(*notifier);
    } else {
      support::log::warn(kLogTarget, "the status item stays a tray icon: {}", notifier.error().text());
    }
  }
  // Where a watcher runs already, the tray icon never appears, not even
  // until the watcher has answered.
  bool watcher = notifier_ && watcher_running(bus);
  if (bus) g_object_unref(bus);
  if (!watcher && !system_tray_present()) {
    support::log::warn(kLogTarget,
                       "no status notifier watcher and no system tray: the status item is not shown; the quick "
                       "panel is reached through the main panel");
  }
  // The definition is moved only here, after the notifier has been made from it. If the icon
  // fails, the notifier is dropped too, so no half-installed item stays behind.
  if (auto shown = icon_.install(std::move(definition)); !shown) {
    notifier_.reset();
    return shown;
  }
  icon_.set_visible(!watcher);
  return {};
}

std::string DesktopStatusItem::form() const {
  // A notifier can exist without being shown, for instance while no watcher runs; the tray icon
  // then decides the answer.
  if (notifier_ && notifier_->shown()) return "status_notifier";
  return icon_.visible() ? "status_icon" : "none";
}

}  // namespace jorvabel::platform::linux_desktop
