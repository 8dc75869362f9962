// The status item as a StatusNotifierItem of our own on the session bus
// (GDBus). It has no menu: a host's Activate is a left click, ContextMenu a
// right click and SecondaryActivate a middle click, each at the point the
// host gives, delivered as a button-down and button-up pair.
#pragma once

#include <gio/gio.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/icon_pixbuf.h"
#include "platform/status_item.h"

namespace jorvabel::platform::linux_desktop {

inline constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

class StatusNotifierItem {
 public:
  using ShownHandler = std::function<void(bool)>;
  // Asked before each click; true drops it (see DesktopStatusItem).
  using ClickFilter = std::function<bool()>;

  // Main thread. Exports the item at /StatusNotifierItem on `bus`, asks for
  // the name org.kde.StatusNotifierItem-<pid>-<n>, and registers with every
  // watcher that owns kWatcherName, now or later. `on_shown(true)` follows a
  // watcher's acceptance, `on_shown(false)` its refusal or disappearance.
  // Platform with GDBus's text when the object cannot be exported.
  static error::Result<std::unique_ptr<StatusNotifierItem>> create(GDBusConnection* bus,
                                                                   const StatusItemDefinition& definition,
                                                                   const IconPixbufs& icons, ShownHandler on_shown,
                                                                   ClickFilter drop_click);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  const std::string& bus_name() const { return bus_name_; }
  // True while a watcher has accepted the item.
  bool shown() const { return shown_; }

 private:
  StatusNotifierItem(GDBusConnection* bus, const StatusItemDefinition& definition, const IconPixbufs& icons,
                     ShownHandler on_shown, ClickFilter drop_click);
  void register_with_watcher();
  void set_shown(bool shown);
  void click(PointerButton button, int x, int y);

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError** error, gpointer self);
  static void on_name_acquired(GDBusConnection*, const gchar*, gpointer self);
  static void on_name_lost(GDBusConnection*, const gchar*, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_registered(GObject* bus, GAsyncResult* result, gpointer self);

  GDBusConnection* bus_;
  std::string id_;
  std::string title_;
  // IconPixmap: the icon at each of its sizes, the host picks.
  struct Pixmap {
    int width, height;
    std::vector<std::uint8_t> argb;
  };
  std::vector<Pixmap> pixmaps_;
  std::function<void(const StatusItemEvent&)> on_event_;
  ShownHandler on_shown_;
  ClickFilter drop_click_;
  std::string bus_name_;
  guint object_id_ = 0;
  guint owner_id_ = 0;
  guint watch_id_ = 0;
  GCancellable* cancellable_;
  bool name_owned_ = false;
  bool watcher_present_ = false;
  bool shown_ = false;
};

}  // namespace jorvabel::platform::linux_desktop
