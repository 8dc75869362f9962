// Control verbs of the preview window and the store:
//   preview_window            the window's state and the log of what it was asked
//   preview_close             the user closes the window (Space or Escape)
//   sqlite_limit {variables}  lowers SQLite's host-parameter limit on the
//                             history database's connection; answers the old one
#include <sqlite3.h>

#include "commands/reply.h"
#include "headless/driver.h"
#include "state/app_state.h"

namespace jorvabel::headless_driver {

namespace {

using support::json::Object;
using support::json::Value;

void answer(Driver& d, const std::string& id, const Value& value) { d.out().ok(id, support::json::write(value)); }

// Runs `body` as a main-thread job and writes its result from there. If the post is refused, the
// error is written on the calling thread instead, so the line still gets one answer. `d` is
// captured by reference and must outlive the job, while `id` is copied.
void on_main(Driver& d, const std::string& id, std::function<Value()> body) {
  auto posted = d.app().post([&d, id, body = std::move(body)] { answer(d, id, body()); });
  if (!posted) d.out().err(id, commands::to_json_text(posted.error().text()));
}

// Takes no lock of its own; both callers run it inside an on_main job.
Value window_state(Driver& d) {
  const auto& w = *d.fakes().preview_window;
  const auto counters = w.counters();
  return Object{{"visible", w.is_visible()},
          {"focused", w.has_focus()},
          {"set_items", counters.set_items},
          {"reloads", counters.reloads},
          {"shows", counters.shows},
          {"hides", counters.hides},
          {"items", support::json::array_of(w.shown_items())},
          {"log", support::json::array_of(w.log())}};
}

void sqlite_limit(Driver& d, const std::string& id, const support::json::Object& line) {
  const auto* v = member(line, "variables");
  // INT32_MAX is passed as the bound because the limit is cast to int below.
  const auto limit = v ? v->as_unsigned(INT32_MAX) : std::nullopt;
  if (!limit || *limit == 0) {
    d.out().err(id, commands::to_json_text(std::string("sqlite_limit needs \"variables\" (1 or more)")));
    return;
  }
  auto state = d.app().states().get<state::AppState>();
  if (!state) {
    d.out().err(id, commands::to_json_text(std::string("no history database (start-up failed)")));
    return;
  }
  auto conn = state->database->connection_for_tests();
  if (!conn) {
    d.out().err(id, commands::to_json_text(conn.error().message()));
    return;
  }
  // sqlite3_limit returns the value in force before the call, so sending that answer back as
  // "variables" restores it. A request above SQLite's compiled-in maximum is silently cut to that
  // maximum.
  const int previous = sqlite3_limit((*conn)->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, static_cast<int>(*limit));
  answer(d, id, Value(previous));
}

}  // namespace

bool run_preview_control(Driver& d, const std::string& id, std::string_view verb, const support::json::Object& line) {
  if (verb == "preview_window") {
    on_main(d, id, [&d] { return window_state(d); });
  } else if (verb == "preview_close") {
    // Closing and reading the state share one job, so the answer shows the window after the close,
    // with no other main-thread job in between.
    on_main(d, id, [&d] {
      d.fakes().preview_window->close_by_user();
      return window_state(d);
    });
  } else if (verb == "sqlite_limit") {
    sqlite_limit(d, id, line);
  } else {
    // Nothing has been answered at this point; the line still needs its one answer from the
    // caller.
    return false;
  }
  return true;
}

}  // namespace jorvabel::headless_driver
