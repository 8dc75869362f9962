// The panel window's page: its bridge messages and their answers, the
// navigation it may make, scripts run in it, and the colour it paints the
// panel with (drawn under the web view where the page has not drawn yet).
#include <string>
#include <utility>

#include "platform/linux/bridge_script.h"
#include "platform/linux/gtk_panel_window.h"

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

// The colour behind the middle of the page: the panel's own.
constexpr std::string_view kPanelColourScript = R"JS((() => {
  for (let e = document.elementFromPoint(innerWidth / 2, innerHeight / 2); e; e = e.parentElement) {
    const colour = getComputedStyle(e).backgroundColor;
    if (colour && colour.startsWith('rgb(')) return colour;
  }
  // Not rendered yet: the page's own shell colour.
  return getComputedStyle(document.documentElement).getPropertyValue('--bg-shell').trim();
})())JS";

}  // namespace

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
  // The page's script runs: its colour can be read once it has loaded.
  if (!std::exchange(window->page_called_, true) && window->page_loaded_) window->page_ready();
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

void GtkPanelWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (!std::exchange(window->page_loaded_, true) && window->page_called_) window->page_ready();
}

void GtkPanelWindow::page_ready() {
  read_page_colour();
  warm_up();
}

void GtkPanelWindow::read_page_colour() {
  webkit_web_view_evaluate_javascript(view_, kPanelColourScript.data(), gssize(kPanelColourScript.size()), nullptr,
                                      nullptr, cancellable_, on_page_colour, this);
}

void GtkPanelWindow::on_page_colour(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    // Cancelled: the window is gone. Otherwise the colour stays as it was.
    g_error_free(error);
    return;
  }
  auto* window = static_cast<GtkPanelWindow*>(self);
  char* text = jsc_value_to_string(value);
  GdkRGBA colour{};
  if (text && gdk_rgba_parse(&colour, text) && colour.alpha == 1) window->page_colour_ = colour;
  g_free(text);
  g_object_unref(value);
  window->paint_background();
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

void GtkPanelWindow::evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace jorvabel::platform::linux_desktop
