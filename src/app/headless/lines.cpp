#include "headless/lines.h"

#include <future>

#include "commands/reply.h"

namespace jorvabel::headless_driver {
namespace {

const std::string* text_member(const support::json::Object& line, std::string_view key) {
  const auto* value = support::json::last_member(line, key);
  return value ? value->string() : nullptr;
}

constexpr std::string_view kRestart = "plugin:process|restart";

// Whether a page call asks for the restart: its "cmd", or the "cmd" of the
// message it carries.
bool asks_restart(const support::json::Object& line, const std::string* message) {
  if (const auto* cmd = text_member(line, "cmd")) return *cmd == kRestart;
  if (message == nullptr) return false;
  auto parsed = support::json::parse(*message);
  const auto* object = parsed ? parsed->object() : nullptr;
  const auto* cmd = object ? text_member(*object, "cmd") : nullptr;
  return cmd && *cmd == kRestart;
}

// Holds the reading thread until the main thread has run every job posted
// so far. After a restart call that means the exec failed; a line read
// before that would be lost with the old image instead of reaching the new.
void wait_for_main_thread(runtime::App& app) {
  auto done = std::make_shared<std::promise<void>>();
  auto reached = done->get_future();
  if (app.post([done] { done->set_value(); })) reached.wait();
}

}  // namespace

std::optional<Line> read_line(Output& out, std::string_view text) {
  if (text.find_first_not_of(" \t\r") == std::string_view::npos) return std::nullopt;  // blank line
  out.expect_answer();  // every non-blank line is answered once
  auto parsed = support::json::parse(text);
  if (!parsed || parsed->object() == nullptr) {
    out.err("null", commands::to_json_text(parsed ? std::string("a line must be one JSON object")
                                                  : "malformed line: " + parsed.error().text()));
    return std::nullopt;
  }
  const auto* id = support::json::last_member(*parsed->object(), "id");
  return Line{id ? support::json::write(*id) : "null", std::move(*parsed)};
}

bool post_page_call(runtime::App& app, bridge::Router& router, Output& out, Line& line) {
  const auto& object = line.object();
  const std::string* text = nullptr;
  if (!text_member(object, "cmd")) {
    text = text_member(object, "message");
    if (!text) return false;
  }
  const std::string* label = text_member(object, "window");
  std::string window = label ? *label : std::string("main");
  auto respond = [&out, id = line.id](commands::Reply reply) {
    if (reply.ok) {
      out.ok(id, reply.json);
    } else {
      out.err(id, reply.json);
    }
  };
  std::optional<std::string> message = text ? std::optional<std::string>(*text) : std::nullopt;
  const bool restart = asks_restart(object, text);
  auto posted = app.post([&router, window = std::move(window), message = std::move(message),
                          value = std::move(line.value), respond]() mutable {
    if (message) return router.message(std::move(window), *message, std::move(respond));
    router.call(std::move(window), value, std::move(respond));
  });
  if (!posted) {
    out.err(line.id, commands::to_json_text(posted.error().text()));
  } else if (restart) {
    wait_for_main_thread(app);
  }
  return true;
}

}  // namespace jorvabel::headless_driver
