#include <cstdint>
#include <string>

#include "commands/dispatch.h"
#include "commands/rows.h"
#include "state/app_state.h"

namespace jorvabel::commands {

namespace {

using history::model::HistoryQuery;
using state::AppState;
using state::HistoryEnvironment;

}  // namespace

void add_history_rows(CommandTable& table) {
  table.add(sync_row(
      "query_history",
      [](shell::App&, AppState& state, HistoryQuery request) {
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          return env.history_service.database()->query_history(request);
        }));
      },
      Shared<AppState>{}, Arg<HistoryQuery>{"request"}));

  table.add(sync_row(
      "get_clip",
      [](shell::App&, AppState& state, std::string id) {
        return reply(state.history_runtime.with_current(
            [&](const HistoryEnvironment& env) { return env.history_service.get(id); }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}));

  table.add(sync_row(
      "get_clip_page",
      [](shell::App&, AppState& state, std::string id, std::uint32_t page_size) {
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          return env.history_service.database()->clip_page(id, page_size);
        }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}, Arg<std::uint32_t>{"pageSize"}));
}

}  // namespace jorvabel::commands
