/*
 * Builds the program state by handing one shared database to the services that need it.
 */
#include "state/app_state.h"

#include <utility>

namespace jorvabel::state {

namespace {

HistoryRuntimeState normal_state(std::shared_ptr<storage::database::Database> database) {
  return HistoryRuntimeState{HistoryEnvironment(std::move(database), kNormalPreviewCache), std::nullopt};
}

}  // namespace

// Members initialise in declaration order, so db is moved only into database, the last one.
AppState::AppState(std::shared_ptr<storage::database::Database> db)
    : history_runtime(normal_state(db)), paste_controller(), settings_service(db), database(std::move(db)) {}

}  // namespace jorvabel::state
