#include "platform/linux/gtk_status_icon.h"

#include <string>

namespace jorvabel::platform::linux_desktop {
namespace {

error::Result<GdkPixbuf*> decode_png(const std::vector<std::uint8_t>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) && gdk_pixbuf_loader_close(loader, &error);
  if (!ok) {
    std::string text = error ? error->message : "the status icon does not decode";
    if (error) g_error_free(error);
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return std::unexpected(error::AppError::platform(text));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

GtkStatusItem::~GtkStatusItem() {
  if (icon_) {
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
  }
}

error::Result<void> GtkStatusItem::install(StatusItemSpec spec) {
  auto pixbuf = decode_png(spec.icon_png);
  if (!pixbuf) return std::unexpected(pixbuf.error());
  if (icon_) {
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
  }
  spec_ = std::move(spec);
  icon_ = gtk_status_icon_new_from_pixbuf(*pixbuf);
  g_object_unref(*pixbuf);
  gtk_status_icon_set_name(icon_, spec_.id.c_str());
  gtk_status_icon_set_tooltip_text(icon_, spec_.tooltip.c_str());
  gtk_status_icon_set_visible(icon_, TRUE);
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button), this);
  return {};
}

gboolean GtkStatusItem::on_button(GtkStatusIcon* icon, GdkEventButton* button, gpointer self) {
  auto* item = static_cast<GtkStatusItem*>(self);
  if (!item->spec_.on_event) return TRUE;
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
    if (GdkWindow* window = button->window) scale = gdk_window_get_scale_factor(window);
    event.icon_rect = Rect{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
  }
  event.position = Point{button->x_root * scale, button->y_root * scale};
  item->spec_.on_event(event);
  return TRUE;
}

}  // namespace jorvabel::platform::linux_desktop
