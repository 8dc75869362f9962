#include "headless/lines.h"

#include "commands/reply.h"

namespace jorvabel::headless_driver {
namespace {

const std::string* text_member(const support::json::Object& line, std::string_view key) {
  const auto* value = support::json::last_member(line, key);
  return value ? value->string() : nullptr;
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
  auto posted = app.post([&router, window = std::move(window), message = std::move(message),
                          value = std::move(line.value), respond]() mutable {
    if (message) return router.message(std::move(window), *message, std::move(respond));
    router.call(std::move(window), value, std::move(respond));
  });
  if (!posted) out.err(line.id, commands::to_json_text(posted.error().text()));
  return true;
}

}  // namespace jorvabel::headless_driver
