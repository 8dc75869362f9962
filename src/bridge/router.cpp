/*
 * Takes page messages from text to reply. Text is parsed, held until the app is known, read into a
 * call and handed to one of two command tables, chosen by the name's prefix. Before ready() stores
 * the app pointer, calls collect in the waiting list; after it they run straight away. Failures to
 * parse, read, pass the grant check or find a row are answered as text errors.
 */
#include "bridge/router.h"

#include <array>

#include <fmt/format.h>

#include "bridge/plugin_commands.h"
#include "commands/reply.h"
#include "config/command_grants.h"

namespace jorvabel::bridge {
namespace {

using support::json::Value;

constexpr std::string_view kShellPrefix = "plugin:";

// The call a message asks for: its "cmd" (a text) and "args" (any value,
// `{}` when left out), each at most once.
std::expected<commands::Call, support::json::Error> read_message(const Value& message) {
  const auto* object = message.object();
  if (object == nullptr) return std::unexpected(support::json::invalid_type(message, "a map"));
  commands::Call call;
  // Set before the members are read, so a message without "args" reaches its command with an empty
  // object.
  call.args.data = support::json::Object{};
  static constexpr std::array<std::string_view, 2> kKeys{"cmd", "args"};
  auto seen = support::json::read_members(
      *object, kKeys,
      [&](std::size_t field, const Value& value) -> std::expected<void, support::json::Error> {
        // The index follows kKeys: 0 is "cmd", 1 is "args". "args" is taken as it stands, while
        // "cmd" must be a string.
        if (field == 1) {
          call.args = value;
          return {};
        }
        auto name = support::json::read_string(value);
        if (!name) return std::unexpected(name.error());
        call.name = std::move(*name);
        return {};
      },
      support::json::skip_unknown);
  if (!seen) return std::unexpected(seen.error());
  if (!(*seen)[0]) return std::unexpected(support::json::error_at(message, "missing field `cmd`"));
  return call;
}

}  // namespace

std::string invalid_message_text(std::string_view reader_text) {
  return fmt::format("invalid args for bridge message: {}", reader_text);
}

Router::Router() : program_(commands::build_command_table()), shell_(build_plugin_table()) {}

void Router::ready(runtime::App& app) {
  app_ = &app;
  // Each entry is moved into its own job, and the lambda is mutable so that its responder can be
  // moved on into run().
  for (auto& waiting : waiting_) {
    (void)app.post([this, waiting = std::move(waiting)]() mutable {
      run(waiting.window, waiting.message, std::move(waiting.respond));
    });
  }
  waiting_.clear();
}

void Router::message(std::string window, std::string_view text, commands::Responder respond) {
  auto parsed = support::json::parse(text);
  if (!parsed) return respond(commands::Reply::text_error(invalid_message_text(parsed.error().text())));
  call(std::move(window), *parsed, std::move(respond));
}

void Router::call(std::string window, const Value& message, commands::Responder respond) {
  if (app_ == nullptr) {
    // The message is copied because the caller's value, such as the local one in message(), is
    // gone by the time ready() runs.
    waiting_.push_back({std::move(window), message, std::move(respond)});
    return;
  }
  run(window, message, std::move(respond));
}

void Router::run(const std::string& window, const Value& message, commands::Responder respond) {
  auto read = read_message(message);
  if (!read) return respond(commands::Reply::text_error(invalid_message_text(read.error().text())));
  commands::Call call = std::move(*read);
  call.window = window;
  // Copied before the call is moved into the dispatcher, since the refusal texts still need the
  // name.
  std::string name = call.name;
  if (name.starts_with(kShellPrefix)) {
    // Checked before the table lookup, so an ungranted shell command gets the refusal text whether
    // or not a row serves it.
    if (!config::is_granted(name, window)) return respond(commands::Reply::text_error(config::acl_refusal_text(name)));
    // The responder is passed without a move because a false result still needs it for the answer
    // below.
    if (!commands::dispatch_command(*app_, shell_, std::move(call), respond))
      respond(commands::Reply::text_error(not_served_text(name)));
    return;
  }
  if (!commands::dispatch_command(*app_, program_, std::move(call), respond))
    respond(commands::Reply::text_error(commands::not_found_text(name)));
}

}  // namespace jorvabel::bridge
