// The status item as a GTK status icon (XEmbed system tray). It has no
// menu: its button presses and releases become the item's click events. The
// tray says how large its slot is; the icon shown is the image of that size
// (the largest that fits), which GTK draws in the middle of the slot.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/linux/icon_pixbuf.h"
#include "platform/status_item.h"

namespace jorvabel::platform::linux_desktop {

class GtkStatusItem final : public StatusItem {
 public:
  GtkStatusItem() = default;
  ~GtkStatusItem() override;
  GtkStatusItem(const GtkStatusItem&) = delete;
  GtkStatusItem& operator=(const GtkStatusItem&) = delete;

  // Main thread. Fails with the image loader's text for an icon that does
  // not decode; a second install replaces the first.
  error::Result<void> install(StatusItemDefinition definition) override;
  // Shows or hides an installed icon; does nothing before install.
  void set_visible(bool visible);
  // True while installed and not hidden (embedded in a tray or not).
  bool visible() const;
  // The icon's rectangle on the screen while a tray embeds it.
  std::optional<Rect> embedded_rect() const;

 private:
  static gboolean on_button(GtkStatusIcon*, GdkEventButton*, gpointer self);
  static gboolean on_size_changed(GtkStatusIcon*, gint size, gpointer self);

  StatusItemDefinition definition_;
  GtkStatusIcon* icon_ = nullptr;
  std::optional<IconPixbufs> images_;
};

}  // namespace jorvabel::platform::linux_desktop
