/*
 * Puts an icon in the system tray through GtkStatusIcon and turns its mouse events into
 * StatusItemEvents for the callback in the installed definition. Installing decodes the images
 * first, then builds the icon and connects its signals; later size changes pick another of those
 * images. The signal handlers get the item as a bare pointer, so they are disconnected before an
 * icon is let go.
 */
#include "platform/linux/gtk_status_icon.h"

#include "platform/linux/icon_pixbuf.h"

namespace jorvabel::platform::linux_desktop {

GtkStatusItem::~GtkStatusItem() {
  // Unref alone may not destroy the icon if something else holds a reference, and a signal after
  // that would reach a dead item.
  if (icon_) {
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
  }
}

error::Result<void> GtkStatusItem::install(StatusItemDefinition definition) {
  auto images = IconPixbufs::decode(definition.icon_pngs);
  // Nothing has been touched yet: on a decode error the earlier icon, images and callback stay in
  // place.
  if (!images) return std::unexpected(images.error());
  if (icon_) {
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
  }
  definition_ = std::move(definition);
  images_ = std::move(*images);
  // Until a tray gives the slot's size: the smallest slot trays have.
  icon_ = gtk_status_icon_new_from_pixbuf(images_->fitting(16));
  // No gtk_status_icon_set_name: on a docked icon it unrealizes the tray
  // window to rename it, so the tray embeds a window that is gone and then
  // a second one. The item's id is the D-Bus item's Id.
  gtk_status_icon_set_tooltip_text(icon_, definition_.tooltip.c_str());
  gtk_status_icon_set_visible(icon_, TRUE);
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button), this);
  g_signal_connect(icon_, "size-changed", G_CALLBACK(on_size_changed), this);
  return {};
}

gboolean GtkStatusItem::on_size_changed(GtkStatusIcon* icon, gint size, gpointer self) {
  auto* item = static_cast<GtkStatusItem*>(self);
  if (!item->images_) return FALSE;
  GdkPixbuf* image = item->images_->fitting(size);
  // Compared by pointer, so an image the icon already holds is not set again.
  if (gtk_status_icon_get_pixbuf(icon) != image) gtk_status_icon_set_from_pixbuf(icon, image);
  // Handled: GTK scales nothing, the image is of the slot's own size.
  return TRUE;
}

void GtkStatusItem::set_visible(bool visible) {
  if (icon_) gtk_status_icon_set_visible(icon_, visible);
}

// The visibility last asked for, not proof that a tray shows the icon; embedded_rect checks the
// embedding.
bool GtkStatusItem::visible() const { return icon_ && gtk_status_icon_get_visible(icon_); }

std::optional<Rect> GtkStatusItem::embedded_rect() const {
  GdkRectangle area{};
  if (!icon_ || !gtk_status_icon_is_embedded(icon_) || !gtk_status_icon_get_geometry(icon_, nullptr, &area, nullptr)) {
    return std::nullopt;
  }
  return Rect{double(area.x), double(area.y), double(area.width), double(area.height)};
}

gboolean GtkStatusItem::on_button(GtkStatusIcon* icon, GdkEventButton* button, gpointer self) {
  auto* item = static_cast<GtkStatusItem*>(self);
  // TRUE even with no callback: it stops GTK from going on to its own activate and popup-menu
  // signals.
  if (!item->definition_.on_event) return TRUE;
  StatusItemEvent event;
  switch (button->type) {
    case GDK_BUTTON_PRESS:
      event.kind = StatusItemEvent::Kind::Click;
      event.state = ButtonState::Down;
      break;
    case GDK_BUTTON_RELEASE:
      event.kind = StatusItemEvent::Kind::Click;
      event.state = ButtonState::Up;
      break;
    // GDK sends this after the second plain press, so a double click arrives as Down, Up, Down,
    // DoubleClick, Up.
    case GDK_2BUTTON_PRESS:
      event.kind = StatusItemEvent::Kind::DoubleClick;
      break;
    default:
      return TRUE;
  }
  event.button = button->button == 3 ? PointerButton::Right
                 : button->button == 2 ? PointerButton::Middle
                                       : PointerButton::Left;
  GdkScreen* screen = nullptr;
  GdkRectangle area{};
  double scale = 1;
  if (gtk_status_icon_get_geometry(icon, &screen, &area, nullptr)) {
    // GTK's coordinates are logical: at scale 2 an area at x 100, 24 wide, is reported at 200, 48
    // wide, and the pointer is scaled alike.
    if (GdkWindow* window = button->window) scale = gdk_window_get_scale_factor(window);
    event.icon_rect = Rect{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
  }
  event.position = Point{button->x_root * scale, button->y_root * scale};
  item->definition_.on_event(event);
  return TRUE;
}

}  // namespace jorvabel::platform::linux_desktop
