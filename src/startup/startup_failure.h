// Start-up failure mode: the storage could not be brought up, so the program
// records why, becomes an ordinary application and shows its main window
// with the failure screen. The record's presence in the shared states is
// what marks the mode for the rest of the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "error/app_error.h"
#include "runtime/app.h"

namespace jorvabel::startup {

struct StartupFailure {
  std::string kind;  // "in_use", "too_new" or "storage"
  std::string app_version;
  std::optional<std::uint32_t> database_version;  // "too_new" only
  std::optional<std::uint32_t> required_version;  // "too_new" only

  // The record for the error that stopped start-up.
  static StartupFailure from_error(const error::AppError& error, std::string app_version);
};

// {"kind","app_version","database_version","required_version"} in that order.
void write_json(std::string& out, const StartupFailure& failure);

// Logs ERROR "database startup failed: {}" (target "jorvabel_lib::startup"),
// registers the record, makes the program a regular application, and asks
// the window "main" (when it exists) to take decorations, show and focus.
// Cannot fail. Runs on the main thread.
void show_failure(runtime::App& app, const error::AppError& error);

}  // namespace jorvabel::startup
