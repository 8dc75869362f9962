// The status item on the Linux desktop: a StatusNotifierItem while a
// StatusNotifierWatcher on the session bus shows it, else a GtkStatusIcon in
// an XEmbed tray. The form follows the watcher: one that starts after us (a
// panel started later at login) takes the item over, and the status icon
// comes back when it goes away.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/gtk_status_icon.h"
#include "platform/linux/status_notifier_item.h"

namespace jorvabel::platform::linux_desktop {

// The user's session bus, or null when none is configured
// (DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus) or it cannot be reached.
// Never starts a bus of its own.
GDBusConnection* session_bus();

class DesktopStatusItem final : public StatusItem {
 public:
  DesktopStatusItem() = default;
  ~DesktopStatusItem() override;
  DesktopStatusItem(const DesktopStatusItem&) = delete;
  DesktopStatusItem& operator=(const DesktopStatusItem&) = delete;

  // Main thread. Fails only when the icon does not decode (the loader's
  // text); without a session bus the status icon alone serves.
  error::Result<void> install(StatusItemDefinition definition) override;

  // Before install. A host draws a StatusNotifierItem in its own window, so
  // the press of a click on it is an outside press that has dismissed the
  // panels already; `dismissed_by_press` says so, and that click is dropped
  // rather than showing the panels again. The tray icon is our own window:
  // its presses never dismiss.
  void set_dismissal_check(std::function<bool()> dismissed_by_press) { dismissed_ = std::move(dismissed_by_press); }

  // What shows the item now: "status_notifier" once a watcher accepted it,
  // "status_icon" while the tray icon is shown, else "none" (before install,
  // or while a watcher has not answered yet).
  std::string form() const;
  // The item's bus name, empty without a session bus.
  std::string bus_name() const { return notifier_ ? notifier_->bus_name() : std::string(); }
  std::optional<Rect> icon_rect() const { return icon_.embedded_rect(); }

 private:
  GtkStatusItem icon_;
  std::unique_ptr<StatusNotifierItem> notifier_;
  std::function<bool()> dismissed_;
};

}  // namespace jorvabel::platform::linux_desktop
