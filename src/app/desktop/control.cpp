#include "desktop/control.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "commands/reply.h"
#include "commands/row.h"
#include "support/json.h"

namespace jorvabel::desktop_app {
namespace {

using Json = nlohmann::ordered_json;
using platform::linux_desktop::GtkPanelWindow;

std::string text_json(std::string_view text) { return commands::to_json_text(text); }

// One eval_js waiting for its page.
struct Evaluation {
  headless_driver::Output* out;
  std::string id;
};

void evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  auto* evaluation = static_cast<Evaluation*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    evaluation->out->err(evaluation->id, text_json(error ? error->message : "the script failed"));
    if (error) g_error_free(error);
  } else {
    char* json = jsc_value_to_json(value, 0);
    evaluation->out->ok(evaluation->id, json ? json : "null");
    g_free(json);
    g_object_unref(value);
  }
  delete evaluation;
}

Json inspect(platform::linux_desktop::LinuxDesktop& desktop) {
  Json out = Json::object();
  Json windows = Json::object();
  for (const auto& window : desktop.windows->all()) {
    GtkWindow* gtk = window->gtk_window();
    GdkRectangle frame{};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk)); gdk && gtk_widget_get_mapped(GTK_WIDGET(gtk))) {
      gdk_window_get_frame_extents(gdk, &frame);
    }
    windows[window->label()] = {
        {"visible", bool(gtk_widget_get_visible(GTK_WIDGET(gtk)))},
        {"active", bool(gtk_window_is_active(gtk))},
        {"decorated", bool(gtk_window_get_decorated(gtk))},
        {"resizable", bool(gtk_window_get_resizable(gtk))},
        {"panel", window->is_panel()},
        {"frame", {{"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}}},
        {"uri", webkit_web_view_get_uri(window->web_view()) ? webkit_web_view_get_uri(window->web_view()) : ""}};
  }
  out["windows"] = windows;
  out["hotkeys"] = desktop.hotkeys->held();
  Json status = {{"form", desktop.status_item->form()}, {"bus_name", desktop.status_item->bus_name()}};
  if (auto rect = desktop.status_item->icon_rect()) {
    status["icon_rect"] = {{"x", rect->x}, {"y", rect->y}, {"width", rect->width}, {"height", rect->height}};
  }
  out["status_item"] = status;
  const auto& presses = desktop.activation->presses();
  out["pointer_presses"] = {{"seen", presses.seen}, {"outside", presses.outside}};
  auto login = desktop.login_item->is_enabled();
  out["login_item"] = login ? Json(*login) : Json(login.error().text());
  return out;
}

}  // namespace

ControlDriver::ControlDriver(headless_driver::Output& out, platform::linux_desktop::LinuxDesktop& desktop,
                             shell::App& app)
    : out_(out), desktop_(desktop), app_(app), table_(commands::build_command_table()) {}

void ControlDriver::handle(std::string_view text) {
  if (text.find_first_not_of(" \t\r") == std::string_view::npos) return;
  out_.expect_answer();
  auto line = nlohmann::json::parse(text, nullptr, false);
  if (!line.is_object()) return out_.err("null", text_json("a line must be one JSON object"));
  std::string id = line.contains("id") ? line["id"].dump() : "null";
  auto member = [&](const char* key) -> std::string {
    return line.contains(key) && line[key].is_string() ? line[key].get<std::string>() : std::string();
  };
  std::string cmd = member("cmd");
  std::string verb = member("ctl");
  std::function<void()> job;
  if (!cmd.empty()) {
    commands::Call call;
    call.name = cmd;
    if (std::string window = member("window"); !window.empty()) call.window = window;
    auto args = support::json::parse(line.contains("args") ? line["args"].dump() : "{}");
    if (args) {
      call.args = std::move(*args);
    } else {
      call.args.data = support::json::Object{};
    }
    job = [this, id, call = std::move(call)]() mutable {
      headless_driver::answer_call(app_, table_, out_, id, std::move(call));
    };
  } else if (verb == "inspect") {
    job = [this, id] { out_.ok(id, inspect(desktop_).dump()); };
  } else if (verb == "eval_js" || verb == "screenshot") {
    std::string label = member("window");
    std::string argument = member(verb == "eval_js" ? "script" : "path");
    if (argument.empty()) {
      return out_.err(id, text_json(verb + (verb == "eval_js" ? " needs a \"script\"" : " needs a \"path\"")));
    }
    job = [this, id, label, argument, verb] {
      auto window = desktop_.windows->gtk_window(label);
      if (!window) return out_.err(id, text_json("unknown window " + label));
      if (verb == "eval_js") {
        webkit_web_view_call_async_javascript_function(window->web_view(), argument.c_str(), gssize(argument.size()),
                                                       nullptr, nullptr, nullptr, nullptr, evaluated,
                                                       new Evaluation{&out_, id});
        return;
      }
      GtkWidget* widget = GTK_WIDGET(window->gtk_window());
      GdkWindow* gdk = gtk_widget_get_window(widget);
      if (!gdk || !gtk_widget_get_mapped(widget)) return out_.err(id, text_json("window " + label + " is not shown"));
      // Read from the screen: the web view draws in a surface of its own that
      // the toplevel's own pixels do not hold.
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      GdkPixbuf* pixels =
          gdk_pixbuf_get_from_window(gdk_get_default_root_window(), frame.x, frame.y, frame.width, frame.height);
      GError* error = nullptr;
      bool saved = pixels && gdk_pixbuf_save(pixels, argument.c_str(), "png", &error, nullptr);
      if (pixels) g_object_unref(pixels);
      if (saved) return out_.ok(id, "null");
      out_.err(id, text_json(error ? error->message : "cannot read the window's pixels"));
      if (error) g_error_free(error);
    };
  } else {
    return out_.err(id, text_json(verb.empty() ? "a line needs a \"cmd\" or a \"ctl\" text"
                                                : "unknown control verb " + verb));
  }
  auto posted = app_.post(std::move(job));
  if (!posted) out_.err(id, text_json(posted.error().text()));
}

}  // namespace jorvabel::desktop_app
