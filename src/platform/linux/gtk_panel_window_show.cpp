// A panel's show as the user sees it: the window is mapped veiled (an empty
// X shape: the page is told it is visible and renders, the screen shows
// nothing of it), and the veil lifts once the page has drawn after the show,
// with the work the show asked of it (the panel-shown event's reload) when
// it says so. A page that does not answer within kFirstFrameWaitMs is shown
// as it is, over the page's own colour.
#include <gdk/gdkx.h>

#include <string_view>
#include <utility>

#include "platform/linux/gtk_panel_window.h"
#include "support/log.h"

namespace jorvabel::platform::linux_desktop {
namespace {

constexpr std::string_view kLogTarget = "jorvabel_lib::window::macos";

// Resolves once the page has drawn two frames after the show. The first
// frame comes after the panel-shown event (sent right after the map) has
// run; when its handler left window.__JORVABEL_SHOW_SETTLING__ (the reload
// it started), that is awaited too, for at most 300 ms, so the panel shows
// with its data rather than the content it was hidden with.
constexpr std::string_view kFirstFrameScript = R"JS(
const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
await frame();
const settling = window.__JORVABEL_SHOW_SETTLING__;
if (settling) await Promise.race([settling, new Promise((done) => setTimeout(done, 300))]);
await frame();
await frame();
await frame();
return true;)JS";

// Left of and above every screen.
constexpr int kOffScreen = -20000;

guint32 server_time(GtkWindow* window) {
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
}

}  // namespace

void GtkPanelWindow::warm_up() {
  // A window shown before its page was asked for loads it first.
  load_page();
  GtkWidget* widget = GTK_WIDGET(window_);
  if (std::exchange(warmed_, true) || gtk_widget_get_visible(widget)) return;
  warming_ = true;
  // Off every screen and outside the window manager's care: never seen,
  // never focused, yet drawn, so the web view makes its surfaces.
  gtk_window_get_position(window_, &warm_up_from_.x, &warm_up_from_.y);
  gdk_window_set_override_redirect(gtk_widget_get_window(widget), TRUE);
  gtk_window_move(window_, kOffScreen, kOffScreen);
  show_cancellable_ = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(view_, kFirstFrameScript.data(), gssize(kFirstFrameScript.size()),
                                                 nullptr, nullptr, nullptr, show_cancellable_, on_first_frame, this);
  first_frame_late_ = g_timeout_add(kWarmUpWaitMs, on_first_frame_late, this);
  gtk_widget_show(widget);
  gtk_widget_queue_draw(widget);
}

void GtkPanelWindow::end_warm_up() {
  warming_ = false;
  drop_first_frame_wait();
  GtkWidget* widget = GTK_WIDGET(window_);
  gtk_widget_hide(widget);
  gdk_window_set_override_redirect(gtk_widget_get_window(widget), FALSE);
  gtk_window_move(window_, warm_up_from_.x, warm_up_from_.y);
}

void GtkPanelWindow::begin_veiled_map() {
  GtkWidget* widget = GTK_WIDGET(window_);
  drop_first_frame_wait();
  veiled_ = true;
  apply_shape(gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
  show_cancellable_ = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(view_, kFirstFrameScript.data(), gssize(kFirstFrameScript.size()),
                                                 nullptr, nullptr, nullptr, show_cancellable_, on_first_frame, this);
  first_frame_late_ = g_timeout_add(kFirstFrameWaitMs, on_first_frame_late, this);
  gtk_widget_show(widget);
}

void GtkPanelWindow::map_veiled() {
  // A panel on screen already keeps its pixels: only a new map is veiled.
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) begin_veiled_map();
  gtk_window_present_with_time(window_, server_time(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkPanelWindow::first_frame_done() {
  if (!warming_) {
    unveil();
    return;
  }
  end_warm_up();
  // A show that came meanwhile maps the window now, at its place.
  if (std::exchange(show_pending_, false)) map_veiled();
  if (auto warmed_up = std::exchange(warmed_up_, nullptr)) warmed_up();
}

void GtkPanelWindow::on_first_frame(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  if (error) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (cancelled) return;  // the show ended (or the window went) first
  }
  // A page whose script failed has nothing better to wait for.
  static_cast<GtkPanelWindow*>(self)->first_frame_done();
}

gboolean GtkPanelWindow::on_first_frame_late(gpointer self) {
  auto* window = static_cast<GtkPanelWindow*>(self);
  window->first_frame_late_ = 0;
  if (window->warming_) {
    support::log::warn(kLogTarget, "{} panel's page did not draw within {} ms of its first map", window->label_,
                       kWarmUpWaitMs);
  } else {
    support::log::warn(kLogTarget, "{} panel shown before its page painted: no frame within {} ms", window->label_,
                       kFirstFrameWaitMs);
  }
  window->first_frame_done();
  return G_SOURCE_REMOVE;
}

void GtkPanelWindow::unveil() {
  drop_first_frame_wait();
  if (!veiled_) return;
  veiled_ = false;
  GtkWidget* widget = GTK_WIDGET(window_);
  apply_shape(gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
}

void GtkPanelWindow::drop_first_frame_wait() {
  if (first_frame_late_) {
    g_source_remove(first_frame_late_);
    first_frame_late_ = 0;
  }
  if (show_cancellable_) {
    g_cancellable_cancel(show_cancellable_);
    g_object_unref(show_cancellable_);
    show_cancellable_ = nullptr;
  }
}

error::Result<void> GtkPanelWindow::show() {
  load_page();
  gtk_widget_show(GTK_WIDGET(window_));
  return {};
}

error::Result<void> GtkPanelWindow::focus() {
  awaiting_focus_ = true;
  gtk_window_present_with_time(window_, server_time(window_));
  return {};
}

}  // namespace jorvabel::platform::linux_desktop
