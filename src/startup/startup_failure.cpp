/*
 * Turns the error that stopped start-up into a record, keeps that record in the shared states and
 * brings up the main window. show_failure drives the sequence and builds the record through
 * from_error; write_json puts such a record into JSON text.
 */
#include "startup/startup_failure.h"

#include "commands/reply.h"
#include "runtime/identity.h"
#include "support/log.h"

namespace jorvabel::startup {

StartupFailure StartupFailure::from_error(const error::AppError& error, std::string app_version) {
  using Kind = error::AppError::Kind;
  // Only a too-new database carries the two version numbers. Every kind without its own case falls
  // into "storage", so a new error kind needs a case here to be told apart.
  switch (error.kind()) {
    case Kind::DatabaseInUse:
      return {"in_use", std::move(app_version), std::nullopt, std::nullopt};
    case Kind::DatabaseTooNew:
      return {"too_new", std::move(app_version), error.version(), error.required()};
    default:
      return {"storage", std::move(app_version), std::nullopt, std::nullopt};
  }
}

// Appends to out without clearing it, so the object can be placed inside a larger text.
void write_json(std::string& out, const StartupFailure& failure) {
  out += "{\"kind\":";
  out += commands::to_json_text(failure.kind);
  out += ",\"app_version\":";
  out += commands::to_json_text(failure.app_version);
  out += ",\"database_version\":";
  out += commands::to_json_text(failure.database_version);
  out += ",\"required_version\":";
  out += commands::to_json_text(failure.required_version);
  out += '}';
}

void show_failure(runtime::App& app, const error::AppError& error) {
  support::log::error("jorvabel_lib::startup", "database startup failed: {}", error);
  // The record is registered before the window is asked to show, so it is already there when the
  // window appears.
  app.states().manage(
      std::make_shared<StartupFailure>(StartupFailure::from_error(error, std::string(runtime::identity::version()))),
      "startup::StartupFailure");
  auto& platform = app.platform();
  if (platform.activation) platform.activation->set_policy(platform::ActivationPolicy::Regular);
  // The window requests go to the main loop as three messages; a request
  // that cannot be posted is logged once, in order, after all three.
  auto main = platform.windows ? platform.windows->window("main") : nullptr;
  if (!main) return;
  error::Result<void> posted[] = {
      app.post([main] { main->set_decorated(true); }),
      app.post([main] { main->show_and_focus(); }),
      app.post([main] { (void)main->focus_webview(); }),
  };
  for (const auto& result : posted)
    if (!result)
      support::log::error("jorvabel_lib::startup", "failed to show startup error window: {}", result.error().text());
}

}  // namespace jorvabel::startup
