/*
 * Answers the calls that web pages make to the program. Calls are queued until ready() supplies
 * the app, then replayed as posted jobs; later ones run directly. Each is split by its name:
 * "plugin:" commands pass a grant check and are served here, the others go through the command
 * table. All of them answer through the reply they came with, some from a worker thread.
 */
#include "desktop/page_calls.h"

#include <nlohmann/json.hpp>

#include "commands/reply.h"
#include "commands/row.h"
#include "commands/updater/update_check.h"
#include "config/command_grants.h"
#include "desktop/restart.h"
#include "platform/linux/window_actions.h"
#include "runtime/identity.h"
#include "support/json.h"
#include "support/log.h"
#include "updater/plugin.h"

namespace jorvabel::desktop_app {
namespace {

constexpr std::string_view kPageLogTarget = "jorvabel_frontend";

std::string text_json(std::string_view text) { return commands::to_json_text(text); }

nlohmann::json args_of(const std::string& args_json) {
  // Parsing with exceptions off yields a discarded value on bad input, which is not an object.
  // Malformed text, arrays and plain numbers thus all become an empty object, and the lookups
  // below need no further type check on `args`.
  auto parsed = nlohmann::json::parse(args_json, nullptr, false);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

// The levels of "plugin:log|log": 1 trace ... 5 error.
support::log::Level log_level(int level) {
  switch (level) {
    case 1: return support::log::Level::Trace;
    case 2: return support::log::Level::Debug;
    case 4: return support::log::Level::Warn;
    case 5: return support::log::Level::Error;
    // Level 3 and anything outside 1 to 5 land here, so an odd level never loses the message.
    default: return support::log::Level::Info;
  }
}

}  // namespace

void DesktopCalls::call(const std::string& window, std::string command, std::string args_json, Reply reply) {
  // `app_` doubles as the "setup has returned" flag: while it is null there is nothing to dispatch
  // to.
  if (!app_) {
    waiting_.push_back({window, std::move(command), std::move(args_json), std::move(reply)});
    return;
  }
  run(window, command, args_json, std::move(reply));
}

void DesktopCalls::ready(runtime::App& app) {
  app_ = &app;
  for (auto& waiting : waiting_) {
    (void)app.post([this, waiting = std::move(waiting)]() mutable {
      // The job owns its call, so clearing the queue below doesn't affect it; the lambda is
      // mutable so that the reply can be moved out.
      run(waiting.window, waiting.command, waiting.args_json, std::move(waiting.reply));
    });
  }
  waiting_.clear();
}

void DesktopCalls::run(const std::string& window, const std::string& command, const std::string& args_json,
                       Reply reply) {
  if (command.starts_with("plugin:")) return shell_command(window, command, args_json, std::move(reply));
  commands::Call call;
  call.name = command;
  call.window = window;
  auto args = support::json::parse(args_json);
  if (args) {
    call.args = std::move(*args);
  } else {
    // Unparsable arguments don't stop the call: the command is still dispatched, with an empty
    // object.
    call.args.data = support::json::Object{};
  }
  // Copies `reply` instead of moving it, because the not-found branch below still needs the
  // original.
  auto respond = [reply](commands::Reply answer) { reply(answer.ok, answer.json); };
  if (!commands::dispatch_command(*app_, table_, std::move(call), respond)) {
    reply(false, text_json(commands::not_found_text(command)));
  }
}

void DesktopCalls::shell_command(const std::string& window, const std::string& key, const std::string& args_json,
                                 Reply reply) {
  // Must stay ahead of every branch: none of those below looks at the window's grants again.
  if (!config::is_granted(key, window)) return reply(false, text_json(config::acl_refusal_text(key)));
  auto args = args_of(args_json);
  if (key == "plugin:app|version") return reply(true, text_json(runtime::identity::version()));
  if (key == "plugin:event|listen" || key == "plugin:event|unlisten") {
    // The page keeps its registrations itself; they end with its document.
    return reply(true, "null");
  }
  if (key == "plugin:event|emit") {
    if (!args.contains("event") || !args["event"].is_string()) {
      return reply(false, text_json("plugin:event|emit needs an event name"));
    }
    // The payload travels as JSON text: a page's text hi becomes "hi" with its quotes, and a
    // missing payload becomes null.
    std::string payload = args.contains("payload") ? args["payload"].dump() : "null";
    auto sent = app_->emit(args["event"].get<std::string>(), payload);
    return sent ? reply(true, "null") : reply(false, text_json(sent.error().text()));
  }
  if (key == "plugin:log|log") {
    int level = args.contains("level") && args["level"].is_number_integer() ? args["level"].get<int>() : 3;
    // Without a text message the whole argument object is logged, so {"level":4} is written as
    // that very text, as a warning.
    std::string message = args.contains("message") && args["message"].is_string() ? args["message"].get<std::string>()
                                                                                   : args.dump();
    support::log::write(log_level(level), kPageLogTarget, std::move(message));
    return reply(true, "null");
  }
  if (key == "plugin:updater|check") {
    // The check waits for the network: on a worker, answered from there.
    auto plugin = app_->states().get<updater::UpdaterPlugin>();
    if (!plugin) return reply(false, text_json(commands::missing_state_text(key, "updater")));
    std::optional<std::uint64_t> timeout;
    // Only a non-negative whole number counts; -5, 2.5 or "30" leave the timeout unset, just as if
    // it were absent.
    if (args.contains("timeout") && args["timeout"].is_number_unsigned()) timeout = args["timeout"].get<std::uint64_t>();
    // The worker holds its own copies of the plugin handle and the reply, since this function
    // returns before the check is done. `reply` is therefore called on the worker's thread.
    bool started = app_->runtime().spawn([plugin, timeout, reply] {
      auto answer = commands::updater::check_for_update(*plugin, timeout);
      reply(answer.ok, answer.json);
    });
    // The job never started, so the original `reply` is still unused and answers here.
    if (!started) reply(false, text_json("task was cancelled"));
    return;
  }
  if (key == "plugin:resources|close") {
    // Closes an update check's handle; an unknown one is no error.
    auto plugin = app_->states().get<updater::UpdaterPlugin>();
    // A missing or malformed id is passed over, and the page still gets a success.
    if (plugin && args.contains("rid") && args["rid"].is_number_unsigned()) {
      (void)commands::updater::close_update_handle(*plugin, args["rid"].get<std::uint64_t>());
    }
    return reply(true, "null");
  }
  if (key == "plugin:window|start_dragging") {
    platform::linux_desktop::begin_move(*windows_, window);
    return reply(true, "null");
  }
  if (key == "plugin:process|restart") {
    support::log::info("jorvabel_lib", "restarting on the page's request");
    // restart() runs before the reply is made, so the page hears back only if it returns, and then
    // as a failure carrying the returned text.
    return reply(false, text_json(restart()));
  }
  // Granted by the table but not served by this shell (opening addresses,
  // downloading and installing updates go through the program's own
  // commands).
  reply(false, text_json(key + " is not available"));
}

}  // namespace jorvabel::desktop_app
