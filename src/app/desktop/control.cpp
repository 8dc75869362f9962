/*
 * Turns control lines read from standard input into work on the running program and writes one
 * answer per line under the line's id. Lines that are page calls are handed off first; the rest
 * are checked on the calling thread and become a job posted to the app, so the windows are touched
 * only from that job. Bad requests and refused posts are answered straight away, without a job.
 */
#include "desktop/control.h"

#include <functional>

#include "commands/reply.h"
#include "headless/lines.h"
#include "platform/linux/desktop_state.h"
#include "platform/linux/window_actions.h"
#include "support/json.h"

namespace jorvabel::desktop_app {
namespace {

using support::json::Object;
using support::json::Value;

std::string text_json(std::string_view text) { return commands::to_json_text(text); }

// A template so that window frames and the tray icon's rectangle can share it whatever their
// types, as long as both have these four fields.
template <class Rect>
Value rect_json(const Rect& r) {
  return Object{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

Value inspect(const platform::linux_desktop::LinuxDesktop& desktop) {
  auto state = platform::linux_desktop::desktop_state(desktop);
  Object windows;
  for (const auto& window : state.windows) {
    windows.emplace_back(window.label, Object{{"visible", window.visible},
                                              {"active", window.active},
                                              {"decorated", window.decorated},
                                              {"resizable", window.resizable},
                                              {"panel", window.panel},
                                              {"frame", rect_json(window.frame)},
                                              {"uri", Value(window.uri)}});
  }
  Object status{{"form", Value(state.status_form)}, {"bus_name", Value(state.status_bus_name)}};
  // Without a known rectangle the key is left out altogether, so a reader must test for its
  // presence.
  if (const auto& rect = state.status_icon_rect) {
    status.emplace_back("icon_rect", rect_json(*rect));
  }
  // A failed login item query puts its error text in this field; the rest of the report still goes
  // out.
  const auto& login = state.login_item;
  return Object{{"windows", std::move(windows)},
                {"hotkeys", support::json::array_of(state.hotkeys)},
                {"status_item", std::move(status)},
                {"pointer_presses", Object{{"seen", state.presses_seen}, {"outside", state.presses_outside}}},
                {"login_item", login ? Value(*login) : Value(login.error().text())}};
}

}  // namespace

ControlDriver::ControlDriver(headless_driver::Output& out, platform::linux_desktop::LinuxDesktop& desktop,
                             runtime::App& app, bridge::Router& router)
    : out_(out), desktop_(desktop), app_(app), router_(router) {}

void ControlDriver::handle(std::string_view text) {
  auto line = headless_driver::read_line(out_, text);
  if (!line) return;
  if (headless_driver::post_page_call(app_, router_, out_, *line)) return;
  const std::string id = line->id;
  // Absent and non-text members both come back as empty text, so the checks below treat them
  // alike.
  auto member = [&](std::string_view key) -> std::string {
    const auto* value = support::json::last_member(line->object(), key);
    return value && value->string() ? *value->string() : std::string();
  };
  std::string verb = member("ctl");
  std::function<void()> job;
  if (verb == "inspect") {
    job = [this, id] { out_.ok(id, support::json::write(inspect(desktop_))); };
  } else if (verb == "eval_js" || verb == "screenshot") {
    std::string label = member("window");
    std::string argument = member(verb == "eval_js" ? "script" : "path");
    // Checked before posting: a screenshot line without a path is answered at once with
    // `screenshot needs a "path"`.
    if (argument.empty()) {
      return out_.err(id, text_json(verb + (verb == "eval_js" ? " needs a \"script\"" : " needs a \"path\"")));
    }
    // Everything is captured by copy because the parsed line is gone once handle() returns. The
    // driver itself is captured by pointer and must outlive its queued jobs.
    job = [this, id, label, argument, verb] {
      const auto& windows = *desktop_.windows;
      if (verb == "eval_js") {
        auto answer = [this, id](error::Result<std::string> json) {
          if (!json) return out_.err(id, text_json(json.error().text()));
          // The script's result is already JSON and goes out unchanged, while error texts are
          // encoded first.
          out_.ok(id, *json);
        };
        return platform::linux_desktop::run_page_script(windows, label, argument, std::move(answer));
      }
      auto saved = platform::linux_desktop::save_screenshot(windows, label, argument);
      if (!saved) return out_.err(id, text_json(saved.error().text()));
      out_.ok(id, "null");
    };
  } else {
    return out_.err(id, text_json(verb.empty() ? "a line needs a \"cmd\" or a \"ctl\" text"
                                                : "unknown control verb " + verb));
  }
  // A refused post is answered here under the same id, so the sender isn't left waiting.
  auto posted = app_.post(std::move(job));
  if (!posted) out_.err(id, text_json(posted.error().text()));
}

}  // namespace jorvabel::desktop_app
