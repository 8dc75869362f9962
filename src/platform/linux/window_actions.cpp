/*
 * Each function looks the label up in GtkPanelWindows and then works on the window it finds. A
 * script's result comes back later: run_page_script hands a heap copy of the callback to WebKit,
 * and script_finished turns the outcome into JSON text or an error. A screenshot is done before
 * the call returns.
 */
#include "platform/linux/window_actions.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/linux/gtk_panel_window.h"

namespace jorvabel::platform::linux_desktop {
namespace {

error::AppError unknown_window(std::string_view label) {
  return error::AppError::platform("unknown window " + std::string(label));
}

void script_finished(GObject* view, GAsyncResult* result, gpointer data) {
  // Takes ownership back from run_page_script, so the callback is freed on both return paths.
  std::unique_ptr<ScriptDone> done(static_cast<ScriptDone*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    auto failure = error::AppError::platform(error ? error->message : "the script failed");
    if (error) g_error_free(error);
    return (*done)(std::unexpected(std::move(failure)));
  }
  char* json = jsc_value_to_json(value, 0);
  // A result that yields no JSON text is still reported as valid JSON.
  std::string text = json ? json : "null";
  g_free(json);
  g_object_unref(value);
  (*done)(std::move(text));
}

}  // namespace

void begin_move(const GtkPanelWindows& windows, std::string_view label) {
  if (auto window = windows.gtk_window(label)) window->begin_move();
}

void run_page_script(const GtkPanelWindows& windows, std::string_view label, const std::string& script,
                     ScriptDone done) {
  auto window = windows.gtk_window(label);
  if (!window) return done(std::unexpected(unknown_window(label)));
  // The call returns before the script has settled, so the callback must outlive this function: it
  // moves to the heap and script_finished deletes it.
  webkit_web_view_call_async_javascript_function(window->web_view(), script.c_str(), gssize(script.size()), nullptr,
                                                 nullptr, nullptr, nullptr, script_finished,
                                                 new ScriptDone(std::move(done)));
}

error::Result<void> save_screenshot(const GtkPanelWindows& windows, std::string_view label,
                                    const std::string& path) {
  auto window = windows.gtk_window(label);
  if (!window) return std::unexpected(unknown_window(label));
  GtkWidget* widget = GTK_WIDGET(window->gtk_window());
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // An unmapped window has no pixels on the screen; reading its frame would capture whatever else
  // is there.
  if (!gdk || !gtk_widget_get_mapped(widget)) {
    return std::unexpected(error::AppError::platform("window " + std::string(label) + " is not shown"));
  }
  // Read from the screen: the web view draws in a surface of its own that
  // the toplevel's own pixels do not hold.
  GdkRectangle frame{};
  // The extents are in root window coordinates and include the window manager's frame, so they can
  // be used directly on the root window below.
  gdk_window_get_frame_extents(gdk, &frame);
  GdkPixbuf* pixels =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), frame.x, frame.y, frame.width, frame.height);
  GError* error = nullptr;
  // When the pixels could not be read, the save is skipped and `error` stays null, which selects
  // the fallback text below.
  bool saved = pixels && gdk_pixbuf_save(pixels, path.c_str(), "png", &error, nullptr);
  if (pixels) g_object_unref(pixels);
  if (saved) return {};
  auto failure = error::AppError::platform(error ? error->message : "cannot read the window's pixels");
  if (error) g_error_free(error);
  return std::unexpected(std::move(failure));
}

}  // namespace jorvabel::platform::linux_desktop
