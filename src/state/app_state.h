// The program state that start-up creates once and the shell keeps for the
// life of the process: the history runtime, the paste controller, the
// settings service and the one shared database they work on.
#pragma once

#include <memory>

#include "paste/paste_controller.h"
#include "settings/service/settings_service.h"
#include "state/history_runtime.h"
#include "storage/database/database.h"

namespace jorvabel::state {

struct AppState {
  // Takes the opened database and shares it between the normal environment
  // (cache "external-preview"), its runtime with an empty demo slot, and a
  // settings service with its own mutation mutex; the paste controller
  // starts in its first state. Does not fail. `database` must not be null.
  explicit AppState(std::shared_ptr<storage::database::Database> database);

  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  HistoryRuntime history_runtime;
  paste::PasteController paste_controller;
  settings::service::SettingsService settings_service;
  // The same database the normal environment and the settings service hold.
  std::shared_ptr<storage::database::Database> database;
};

}  // namespace jorvabel::state
