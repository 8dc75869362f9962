#include "platform/linux/gtk_panel_window.h"

#include <gdk/gdkx.h>

#include "platform/linux/bridge_script.h"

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
    // Transparent where a compositor can blend it; opaque otherwise.
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen); visual && gdk_screen_is_composited(screen)) {
      gtk_widget_set_visual(GTK_WIDGET(window_), visual);
      gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
    }
  }

  content_ = webkit_user_content_manager_new();
  std::string script = bridge_script(label_, feed_origin);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "bridge", nullptr);
  g_signal_connect(content_, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), this);

  // Under automation every panel's view is one a WebDriver session can
  // drive: each is a window handle of the session.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                       content_, "is-controlled-by-automation", gboolean(context.automation()),
                                       nullptr));
  if (definition.ordinary) {
    // A window that cannot be resized takes its content's requested size.
    gtk_widget_set_size_request(GTK_WIDGET(view_), int(definition.width), int(definition.height));
  } else {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  // An ordinary window's close button ends it (GTK's own handler destroys it).
  if (!definition.ordinary) g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), nullptr);
  // A window never shown has no size, and its page would measure a 0 x 0
  // viewport (the quick panel sizes its rows from it once): the page gets
  // the window's size before it loads.
  gtk_widget_realize(GTK_WIDGET(window_));
  GtkAllocation allocation{0, 0, int(definition.width), int(definition.height)};
  gtk_widget_size_allocate(GTK_WIDGET(window_), &allocation);
  webkit_web_view_load_uri(view_, (std::string(kOrigin) + definition.path).c_str());
}

GtkPanelWindow::~GtkPanelWindow() {
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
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
  if (window->focus_handler_) window->focus_handler_(false);
  return FALSE;
}

gboolean GtkPanelWindow::on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  // A panel is never destroyed by the desktop's close request: it hides.
  gtk_widget_hide(widget);
  return TRUE;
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

error::Result<bool> GtkPanelWindow::is_visible() { return bool(gtk_widget_get_visible(GTK_WIDGET(window_))); }

error::Result<Size> GtkPanelWindow::inner_size() {
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  return Size{width * scale, height * scale};
}

error::Result<double> GtkPanelWindow::scale_factor() { return double(gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

error::Result<std::optional<Screen>> GtkPanelWindow::current_monitor() {
  GdkMonitor* monitor = monitor_of(window_);
  if (!monitor) return std::optional<Screen>();
  return std::optional<Screen>(screen_of(monitor));
}

error::Result<void> GtkPanelWindow::set_inner_size(Size logical) {
  gtk_widget_set_size_request(GTK_WIDGET(window_), int(logical.width), int(logical.height));
  gtk_window_resize(window_, int(logical.width), int(logical.height));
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
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present_with_time(window_, server_time(window_));
}

error::Result<void> GtkPanelWindow::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  return {};
}

error::Result<void> GtkPanelWindow::focus() {
  awaiting_focus_ = true;
  gtk_window_present_with_time(window_, server_time(window_));
  return {};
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
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present_with_time(window_, server_time(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkPanelWindow::order_out() {
  awaiting_focus_ = false;
  gtk_widget_hide(GTK_WIDGET(window_));
}

bool GtkPanelWindow::is_key() { return gtk_widget_get_visible(GTK_WIDGET(window_)) && gtk_window_is_active(window_); }

Rect GtkPanelWindow::frame() {
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window_, &x, &y);
  gtk_window_get_size(window_, &width, &height);
  return Rect{double(x), double(y), double(width), double(height)};
}

Size GtkPanelWindow::frame_size_for_content(Size content) { return content; }

void GtkPanelWindow::set_frame(Rect frame) {
  gtk_window_move(window_, int(frame.x), int(frame.y));
  gtk_window_resize(window_, int(frame.width), int(frame.height));
}

void GtkPanelWindow::evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void GtkPanelWindow::begin_move() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

std::shared_ptr<PanelWindow> GtkPanelWindows::window(std::string_view label) { return gtk_window(label); }

std::shared_ptr<GtkPanelWindow> GtkPanelWindows::gtk_window(std::string_view label) const {
  for (const auto& window : windows_) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

}  // namespace jorvabel::platform::linux_desktop
