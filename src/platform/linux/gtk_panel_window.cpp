#include "platform/linux/gtk_panel_window.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/linux/bridge_script.h"
#include "platform/linux/x11_focus_change.h"

namespace jorvabel::platform::linux_desktop {
namespace {

// One pending reply to a page's call: the reply handle and the context its
// value is made in, both kept alive until the answer arrives.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string envelope;
};

gboolean send_reply(gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  JSCValue* value = jsc_value_new_string(pending->context, pending->envelope.c_str());
  webkit_script_message_reply_return_value(pending->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
  return G_SOURCE_REMOVE;
}

// Answers on the main thread whatever thread the answer comes from.
PageMessages::Reply reply_for(WebKitScriptMessageReply* reply, JSCContext* context) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  auto* pending = new PendingReply{reply, context, {}};
  return [pending](bool ok, std::string json) {
    pending->envelope = (ok ? R"({"ok":)" : R"({"err":)") + json + "}";
    g_main_context_invoke(nullptr, send_reply, pending);
  };
}

GdkMonitor* monitor_of(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window)); gdk && gtk_widget_get_visible(GTK_WIDGET(window))) {
    return gdk_display_get_monitor_at_window(display, gdk);
  }
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  return gdk_display_get_monitor_at_point(display, x, y);
}

guint32 server_time(GtkWindow* window) {
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
}

// A page that is not ready by then is shown all the same.
constexpr guint kPageWaitMs = 10000;

// The colour behind the middle of the page: the panel's own.
constexpr std::string_view kPanelColourScript = R"JS((() => {
  for (let e = document.elementFromPoint(innerWidth / 2, innerHeight / 2); e; e = e.parentElement) {
    const colour = getComputedStyle(e).backgroundColor;
    if (colour && colour.startsWith('rgb(')) return colour;
  }
  // Not rendered yet: the page's own shell colour.
  return getComputedStyle(document.documentElement).getPropertyValue('--bg-shell').trim();
})())JS";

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
                               std::string_view feed_origin)
    : label_(definition.label), messages_(messages) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref(window_);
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
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(window_, "size-allocate", G_CALLBACK(on_size_allocate), this);
  g_signal_connect(window_, "draw", G_CALLBACK(on_draw), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_release), this);
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
  follow_compositing(gdk_screen_is_composited(screen));
  g_signal_connect(screen, "composited-changed", G_CALLBACK(on_composited_changed), this);
  xi_opcode_ = xinput_opcode();
  gdk_window_add_filter(nullptr, on_x_event, this);
  // A window never shown has no size, and its page would measure a 0 x 0
  // viewport (the quick panel sizes its rows from it once): the page gets
  // the window's size before it loads.
  gtk_widget_realize(GTK_WIDGET(window_));
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  GtkAllocation allocation{0, 0, width, height};
  gtk_widget_size_allocate(GTK_WIDGET(window_), &allocation);
  webkit_web_view_load_uri(view_, (std::string(kOrigin) + definition.path).c_str());
}

GtkPanelWindow::~GtkPanelWindow() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (page_late_source_) g_source_remove(page_late_source_);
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

gboolean GtkPanelWindow::on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  // A panel is never destroyed by the desktop's close request: it hides.
  gtk_widget_hide(widget);
  return TRUE;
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

void GtkPanelWindow::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  if (!window->composited_) window->cut_corners(allocation->width, allocation->height);
}

void GtkPanelWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  if (event != WEBKIT_LOAD_FINISHED) return;
  window->page_loaded_ = true;
  window->map_when_page_ready();
}

gboolean GtkPanelWindow::on_page_late(gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  window->page_late_source_ = 0;
  if (window->map_pending_) window->map_now();
  return G_SOURCE_REMOVE;
}

void GtkPanelWindow::map_when_page_ready() {
  if (!map_pending_) return;
  if (page_loaded_ && page_called_) {
    if (!colour_pending_) read_page_colour(true);
  } else if (!page_late_source_) {
    page_late_source_ = g_timeout_add(kPageWaitMs, on_page_late, this);
  }
}

void GtkPanelWindow::read_page_colour(bool then_map) {
  colour_pending_ = then_map;
  webkit_web_view_evaluate_javascript(view_, kPanelColourScript.data(), gssize(kPanelColourScript.size()), nullptr,
                                      nullptr, cancellable_, on_page_colour, this);
}

void GtkPanelWindow::on_page_colour(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (cancelled) return;  // the window is gone
  }
  auto* window = static_cast<GtkPanelWindow*>(self);
  if (value) {
    char* text = jsc_value_to_string(value);
    GdkRGBA colour{};
    if (text && gdk_rgba_parse(&colour, text) && colour.alpha == 1) window->page_colour_ = colour;
    g_free(text);
    g_object_unref(value);
    window->paint_background();
  }
  // A page that cannot tell its colour is shown all the same.
  if (std::exchange(window->colour_pending_, false) && window->map_pending_) window->map_now();
}

void GtkPanelWindow::paint_background() {
  static constexpr GdkRGBA kClear{0, 0, 0, 0};
  const GdkRGBA& colour = !composited_ && page_colour_ ? *page_colour_ : kClear;
  webkit_web_view_set_background_color(view_, &colour);
  gtk_widget_set_app_paintable(GTK_WIDGET(window_), composited_ || page_colour_.has_value());
}

gboolean GtkPanelWindow::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  // Under the web view until its first frame: the page's colour, not the theme's grey.
  if (!window->composited_ && window->page_colour_) {
    gdk_cairo_set_source_rgba(cr, &*window->page_colour_);
    cairo_paint(cr);
  }
  return FALSE;
}

void GtkPanelWindow::map_now() {
  map_pending_ = false;
  if (page_late_source_) {
    g_source_remove(page_late_source_);
    page_late_source_ = 0;
  }
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present_with_time(window_, server_time(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkPanelWindow::on_composited_changed(GdkScreen* screen, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  // A new visual needs a new X window: a shown panel keeps its own until it hides.
  if (gtk_widget_get_visible(GTK_WIDGET(window->window_))) {
    window->compositing_changed_ = true;
    return;
  }
  window->follow_compositing(gdk_screen_is_composited(screen));
}

void GtkPanelWindow::follow_compositing(bool composited) {
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkScreen* screen = gtk_widget_get_screen(widget);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  composited = composited && rgba;
  bool realized = gtk_widget_get_realized(widget);
  if (realized && composited == composited_) return;
  Rect logical = frame();
  if (realized) gtk_widget_unrealize(widget);
  composited_ = composited;
  gtk_widget_set_visual(widget, composited ? rgba : gdk_screen_get_system_visual(screen));
  webkit_user_content_manager_remove_style_sheet(content_, no_margin_);
  if (!composited) webkit_user_content_manager_add_style_sheet(content_, no_margin_);
  if (composited) gtk_widget_shape_combine_region(widget, nullptr);
  paint_background();
  // The same frame for the shell, the window itself now with or without the margin.
  int width = int(logical.width - 2 * margin()), height = int(logical.height - 2 * margin());
  int request_width = -1, request_height = -1;
  gtk_widget_get_size_request(widget, &request_width, &request_height);
  if (request_width >= 0 || request_height >= 0) gtk_widget_set_size_request(widget, width, height);
  gtk_window_set_default_size(window_, width, height);
  gtk_window_resize(window_, width, height);
  if (realized) {
    gtk_window_move(window_, int(logical.x + margin()), int(logical.y + margin()));
    gtk_widget_realize(widget);
  }
  if (!composited) cut_corners(width, height);
}

void GtkPanelWindow::cut_corners(int width, int height) {
  int radius = std::min({int(radius_), width / 2, height / 2});
  cairo_rectangle_int_t middle{0, radius, width, height - 2 * radius};
  cairo_region_t* region = cairo_region_create_rectangle(&middle);
  // A pixel stays when its centre is inside the corner's circle.
  for (int row = 0; row < radius; ++row) {
    double dy = radius - row - 0.5;
    int inset = int(std::ceil(radius - std::sqrt(double(radius) * radius - dy * dy) - 0.5));
    cairo_rectangle_int_t top{inset, row, width - 2 * inset, 1};
    cairo_rectangle_int_t bottom{inset, height - 1 - row, width - 2 * inset, 1};
    cairo_region_union_rectangle(region, &top);
    cairo_region_union_rectangle(region, &bottom);
  }
  gtk_widget_shape_combine_region(GTK_WIDGET(window_), region);
  cairo_region_destroy(region);
}

gboolean GtkPanelWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Pages never leave the program's own origin: not by a link, a redirect,
  // a script or a file dropped on the window; and never open windows.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !is_own_page(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void GtkPanelWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  if (!std::exchange(window->page_called_, true)) window->map_when_page_ready();
  auto answer = reply_for(reply, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    answer(false, R"("invalid bridge message")");
    return;
  }
  char* text = jsc_value_to_string(value);
  std::string message(text);
  g_free(text);
  window->messages_.message(window->label_, std::move(message), std::move(answer));
}

error::Result<bool> GtkPanelWindow::is_focused() {
  return gtk_widget_get_visible(GTK_WIDGET(window_)) && gtk_window_is_active(window_);
}

// A show waiting for its page counts as shown: it is on its way.
error::Result<bool> GtkPanelWindow::is_visible() { return map_pending_ || gtk_widget_get_visible(GTK_WIDGET(window_)); }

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
  gtk_window_move(window_, int(screen.visible_frame.x + (screen.visible_frame.width - width) / 2),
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
  awaiting_focus_ = true;
  gtk_window_set_skip_taskbar_hint(window_, FALSE);
  map_now();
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
  map_now();
}

void GtkPanelWindow::order_out() {
  awaiting_focus_ = false;
  map_pending_ = false;
  keyboard_grabbed_ = false;
  press_.held = false;
  gtk_widget_hide(GTK_WIDGET(window_));
  // The theme may have changed while it was shown.
  if (page_loaded_ && page_called_) read_page_colour(false);
  if (std::exchange(compositing_changed_, false)) {
    follow_compositing(gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window_))));
  }
}

bool GtkPanelWindow::is_key() { return gtk_widget_get_visible(GTK_WIDGET(window_)) && gtk_window_is_active(window_); }

Rect GtkPanelWindow::frame() {
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  double m = margin();
  return Rect{x - m, y - m, width + 2 * m, height + 2 * m};
}

Size GtkPanelWindow::frame_size_for_content(Size content) { return content; }

void GtkPanelWindow::set_frame(Rect frame) {
  double m = margin();
  gtk_window_move(window_, int(frame.x + m), int(frame.y + m));
  gtk_window_resize(window_, int(frame.width - 2 * m), int(frame.height - 2 * m));
}

void GtkPanelWindow::evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void GtkPanelWindow::begin_move() {
  // The page asks after its own mousedown: a button released meanwhile
  // (a click) must not leave the window manager moving the window.
  if (!std::exchange(press_.held, false)) return;
  gtk_window_begin_move_drag(window_, int(press_.button), press_.x_root, press_.y_root, press_.time);
}

std::shared_ptr<PanelWindow> GtkPanelWindows::window(std::string_view label) { return gtk_window(label); }

std::shared_ptr<GtkPanelWindow> GtkPanelWindows::gtk_window(std::string_view label) const {
  for (const auto& window : windows_) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

}  // namespace jorvabel::platform::linux_desktop
