#include "platform/linux/gtk_panel_window.h"

#include <gdk/gdkx.h>

#include <utility>

#include "platform/linux/bridge_script.h"

namespace jorvabel::platform::linux_desktop {
namespace {

GdkMonitor* monitor_of(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window)); gdk && gtk_widget_get_visible(GTK_WIDGET(window))) {
    return gdk_display_get_monitor_at_window(display, gdk);
  }
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  return gdk_display_get_monitor_at_point(display, x, y);
}

// The page's margin goes when the window cannot blend it.
constexpr const char* kNoMarginStyle = ":root { --panel-margin: 0px; }";

int xinput_opcode() {
  GdkDisplay* display = gdk_display_get_default();
  int opcode = -1, event = 0, error = 0;
  if (!display || !GDK_IS_X11_DISPLAY(display) ||
      !XQueryExtension(gdk_x11_display_get_xdisplay(display), "XInputExtension", &opcode, &event, &error)) {
    return -1;
  }
  return opcode;
}

}  // namespace

Screen screen_of(GdkMonitor* monitor) {
  GdkRectangle geometry{}, workarea{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &workarea);
  return Screen{Rect{double(geometry.x), double(geometry.y), double(geometry.width), double(geometry.height)},
                Rect{double(workarea.x), double(workarea.y), double(workarea.width), double(workarea.height)},
                double(gdk_monitor_get_scale_factor(monitor))};
}

GtkPanelWindow::GtkPanelWindow(const WindowDefinition& definition, WebContext& context, PageMessages& messages,
                               std::string_view feed_origin, bool load_now)
    : label_(definition.label), messages_(messages), page_uri_(std::string(kOrigin) + definition.path) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref(window_);
  if (definition.ordinary) {
    gtk_window_set_title(window_, definition.title.c_str());
    gtk_window_set_decorated(window_, TRUE);
    gtk_window_set_resizable(window_, FALSE);
    gtk_window_set_keep_above(window_, TRUE);
  } else {
    gtk_window_set_title(window_, "Jorvabel");
    gtk_window_set_default_size(window_, int(definition.width), int(definition.height));
    gtk_window_set_resizable(window_, FALSE);
    gtk_window_set_decorated(window_, FALSE);
    gtk_window_set_keep_above(window_, TRUE);
    gtk_window_set_skip_taskbar_hint(window_, TRUE);
    gtk_window_set_skip_pager_hint(window_, TRUE);
    gtk_window_stick(window_);
    if (definition.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    margin_ = definition.margin;
    radius_ = definition.radius;
  }

  cancellable_ = g_cancellable_new();
  content_ = webkit_user_content_manager_new();
  std::string script = bridge_script(label_, feed_origin);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "bridge", nullptr);
  g_signal_connect(content_, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), this);
  no_margin_ = webkit_user_style_sheet_new(kNoMarginStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);

  // Every panel's page runs in the one web process of the context's views.
  view_ = context.create_view(content_);
  // A window that cannot be resized takes its content's requested size.
  if (definition.ordinary) gtk_widget_set_size_request(GTK_WIDGET(view_), int(definition.width), int(definition.height));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  // The keys of a shown panel go to its page from the first one on.
  gtk_window_set_focus(window_, GTK_WIDGET(view_));

  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_release), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(view_, "key-release-event", G_CALLBACK(on_key), this);
  g_signal_connect_after(view_, "key-press-event", G_CALLBACK(on_key_passed_by), this);
  g_signal_connect_after(view_, "key-release-event", G_CALLBACK(on_key_passed_by), this);
  xi_opcode_ = xinput_opcode();
  gdk_window_add_filter(nullptr, on_x_event, this);
  // An ordinary window is opaque, framed by the window manager, and ended by
  // its close button (GTK's own handler destroys it).
  if (!definition.ordinary) {
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), nullptr);
    g_signal_connect(window_, "size-allocate", G_CALLBACK(on_size_allocate), this);
    g_signal_connect(window_, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
    follow_compositing(gdk_screen_is_composited(screen));
    g_signal_connect(screen, "composited-changed", G_CALLBACK(on_composited_changed), this);
  }
  // A window never shown has no size, and its page would measure a 0 x 0
  // viewport (the quick panel sizes its rows from it once): the page gets
  // the window's size before it loads.
  gtk_widget_realize(GTK_WIDGET(window_));
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  GtkAllocation allocation{0, 0, width, height};
  gtk_widget_size_allocate(GTK_WIDGET(window_), &allocation);
  if (load_now) load_page();
}

void GtkPanelWindow::load_page() {
  if (std::exchange(page_requested_, true)) return;
  webkit_web_view_load_uri(view_, page_uri_.c_str());
}

GtkPanelWindow::~GtkPanelWindow() {
  drop_first_frame_wait();
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  gdk_window_remove_filter(nullptr, on_x_event, this);
  g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(GTK_WIDGET(window_)), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  webkit_user_style_sheet_unref(no_margin_);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
  g_object_unref(content_);
}

gboolean GtkPanelWindow::on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  // A panel is never destroyed by the desktop's close request: it hides.
  gtk_widget_hide(widget);
  return TRUE;
}

error::Result<bool> GtkPanelWindow::is_focused() {
  return gtk_widget_get_visible(GTK_WIDGET(window_)) && gtk_window_is_active(window_);
}

// The warm-up's map is none the panel code made; a show waiting for it is
// on its way, and counts as shown.
error::Result<bool> GtkPanelWindow::is_visible() {
  return show_pending_ || (!warming_ && gtk_widget_get_visible(GTK_WIDGET(window_)));
}

error::Result<Size> GtkPanelWindow::inner_size() {
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Size{(width + 2 * margin()) * scale, (height + 2 * margin()) * scale};
}

error::Result<double> GtkPanelWindow::scale_factor() { return double(gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

error::Result<std::optional<Screen>> GtkPanelWindow::current_monitor() {
  GdkMonitor* monitor = monitor_of(window_);
  if (!monitor) return std::optional<Screen>();
  return std::optional<Screen>(screen_of(monitor));
}

error::Result<void> GtkPanelWindow::set_inner_size(Size logical) {
  int width = int(logical.width - 2 * margin()), height = int(logical.height - 2 * margin());
  gtk_widget_set_size_request(GTK_WIDGET(window_), width, height);
  gtk_window_resize(window_, width, height);
  return {};
}

error::Result<void> GtkPanelWindow::center() {
  GdkMonitor* monitor = monitor_of(window_);
  if (!monitor) return std::unexpected(error::AppError::platform("window is on no screen"));
  Screen screen = screen_of(monitor);
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  move_to(int(screen.visible_frame.x + (screen.visible_frame.width - width) / 2),
          int(screen.visible_frame.y + (screen.visible_frame.height - height) / 2));
  return {};
}

error::Result<void> GtkPanelWindow::focus_webview() {
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return {};
}

void GtkPanelWindow::set_decorated(bool decorated) {
  gtk_window_set_decorated(window_, decorated);
  if (decorated) gtk_window_set_keep_above(window_, FALSE);
}

void GtkPanelWindow::show_and_focus() {
  gtk_window_set_skip_taskbar_hint(window_, FALSE);
  show_and_make_key();
}

void GtkPanelWindow::set_focus_handler(FocusHandler handler) { focus_handler_ = std::move(handler); }

error::Result<void> GtkPanelWindow::make_panel() {
  gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_keep_above(window_, TRUE);
  gtk_window_set_skip_taskbar_hint(window_, TRUE);
  gtk_window_set_skip_pager_hint(window_, TRUE);
  gtk_window_stick(window_);
  panel_ = true;
  return {};
}

// Every panel is on every workspace (sticky) already; X11 has no other flags
// of this kind.
void GtkPanelWindow::set_collection_behavior(std::uint64_t) {}
void GtkPanelWindow::set_style_mask(std::uint64_t) {}

// X11 has no way to keep a click from focusing the clicked window's client.
bool GtkPanelWindow::set_prevents_activation() { return false; }

void GtkPanelWindow::show_and_make_key() {
  awaiting_focus_ = true;
  keyboard_grabbed_ = false;
  // A window never drawn is drawn off the screens first.
  warm_up();
  if (warming_) {
    show_pending_ = true;
    return;
  }
  map_veiled();
}

void GtkPanelWindow::order_out() {
  awaiting_focus_ = false;
  keyboard_grabbed_ = false;
  press_.held = false;
  show_pending_ = false;
  // The warm-up ends unmapped on its own.
  if (warming_) return;
  drop_first_frame_wait();
  veiled_ = false;  // the next show veils the window again
  gtk_widget_hide(GTK_WIDGET(window_));
  // The theme may have changed while it was shown.
  if (page_loaded_ && page_called_) read_page_colour();
  if (std::exchange(compositing_changed_, false)) {
    follow_compositing(gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window_))));
  }
}

bool GtkPanelWindow::is_key() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return false;
  // On a busy machine the focus-in can wait unread behind the check that
  // asks: the server's word settles it.
  return gtk_window_is_active(window_) || server_focus_is_here();
}

void GtkPanelWindow::move_to(int x, int y) {
  // Off the screens while it warms up: the place is taken when that ends.
  if (warming_) {
    warm_up_from_ = {x, y};
  } else {
    gtk_window_move(window_, x, y);
  }
}

Rect GtkPanelWindow::frame() {
  int x = warm_up_from_.x, y = warm_up_from_.y, width = 0, height = 0;
  if (!warming_) gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  double m = margin();
  return Rect{x - m, y - m, width + 2 * m, height + 2 * m};
}

Size GtkPanelWindow::frame_size_for_content(Size content) { return content; }

void GtkPanelWindow::set_frame(Rect frame) {
  double m = margin();
  move_to(int(frame.x + m), int(frame.y + m));
  gtk_window_resize(window_, int(frame.width - 2 * m), int(frame.height - 2 * m));
}

std::shared_ptr<PanelWindow> GtkPanelWindows::window(std::string_view label) { return gtk_window(label); }

std::shared_ptr<GtkPanelWindow> GtkPanelWindows::gtk_window(std::string_view label) const {
  for (const auto& window : windows_) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

}  // namespace jorvabel::platform::linux_desktop
