#include "bridge/plugin_commands.h"

#include <fmt/format.h>

#include "commands/updater/update_check.h"
#include "runtime/identity.h"
#include "runtime/restart.h"
#include "support/log.h"
#include "updater/plugin.h"

namespace jorvabel::bridge {
namespace {

using commands::AllArgs;
using commands::Arg;
using commands::CallingWindow;
using commands::MaybeShared;
using commands::Shared;
using commands::async_row;
using commands::OptArg;
using commands::Reply;
using commands::sync_row;
using support::json::Value;

constexpr std::string_view kPageLogTarget = "jorvabel_frontend";

// The levels of "plugin:log|log": 1 trace ... 5 error; anything else info.
support::log::Level log_level(const Value* level) {
  auto n = level ? level->as_unsigned(5) : std::nullopt;
  switch (n.value_or(3)) {
    case 1: return support::log::Level::Trace;
    case 2: return support::log::Level::Debug;
    case 4: return support::log::Level::Warn;
    case 5: return support::log::Level::Error;
    default: return support::log::Level::Info;
  }
}

}  // namespace

std::string not_served_text(std::string_view key) { return fmt::format("{} is not available", key); }

commands::CommandTable build_plugin_table() {
  commands::CommandTable table;

  table.add(sync_row("plugin:app|version",
                     [](runtime::App&) { return Reply::value(commands::to_json_text(runtime::identity::version())); }));

  // The page keeps its registrations itself; they end with its document.
  table.add(sync_row("plugin:event|listen", [](runtime::App&) { return Reply::null(); }));
  table.add(sync_row("plugin:event|unlisten", [](runtime::App&) { return Reply::null(); }));

  // To every window, the sending one included.
  table.add(sync_row(
      "plugin:event|emit",
      [](runtime::App& app, std::string event, std::optional<Value> payload) {
        auto sent = app.emit(event, payload ? support::json::write(*payload) : "null");
        return sent ? Reply::null() : Reply::text_error(sent.error().text());
      },
      Arg<std::string>{"event"}, OptArg<Value>{"payload"}));

  // One line of the application log; a message that is not a text is
  // logged as the arguments' JSON.
  table.add(sync_row(
      "plugin:log|log",
      [](runtime::App&, Value args) {
        const auto* object = args.object();
        const Value* level = object ? support::json::last_member(*object, "level") : nullptr;
        const Value* message = object ? support::json::last_member(*object, "message") : nullptr;
        std::string text = message && message->string() ? *message->string() : support::json::write(args);
        support::log::write(log_level(level), kPageLogTarget, std::move(text));
        return Reply::null();
      },
      AllArgs{}));

  // The update check waits for the network: on a worker. A timeout that is
  // not a whole number of milliseconds is left out.
  table.add(async_row(
      "plugin:updater|check",
      [](runtime::App&, updater::UpdaterPlugin& plugin, Value args) {
        const auto* object = args.object();
        const Value* timeout = object ? support::json::last_member(*object, "timeout") : nullptr;
        return commands::updater::check_for_update(plugin, timeout ? timeout->as_unsigned() : std::nullopt);
      },
      Shared<updater::UpdaterPlugin>{"updater"}, AllArgs{}));

  // Closes an update check's handle; an unknown one is no error.
  table.add(sync_row(
      "plugin:resources|close",
      [](runtime::App&, std::shared_ptr<updater::UpdaterPlugin> plugin, Value args) {
        const auto* object = args.object();
        const Value* rid = object ? support::json::last_member(*object, "rid") : nullptr;
        if (plugin && rid && rid->as_unsigned()) (void)commands::updater::close_update_handle(*plugin, *rid->as_unsigned());
        return Reply::null();
      },
      MaybeShared<updater::UpdaterPlugin>{}, AllArgs{}));

  table.add(sync_row(
      "plugin:window|start_dragging",
      [](runtime::App& app, std::string window) {
        app.platform().page_shell->start_dragging(window);
        return Reply::null();
      },
      CallingWindow{}));

  // Answered only when the restart failed: a restarted program has no page
  // left to answer.
  table.add(sync_row("plugin:process|restart", [](runtime::App& app) {
    support::log::info("jorvabel_lib", "restarting on the page's request");
    return Reply::text_error(runtime::restart(app));
  }));

  return table;
}

}  // namespace jorvabel::bridge
