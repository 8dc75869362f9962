/*
 * Binds the history, clipboard and panel commands to sync rows. In each row the handler's
 * parameters after the app match the descriptors listed behind it in order and type, so changing
 * one side means changing the other. Handlers that read clips work inside with_current, which
 * gives them the HistoryEnvironment to use; their lambdas borrow the arguments by reference, so
 * they must finish before the handler returns. The panel commands touch no history.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "clipboard/system/system_clipboard.h"
#include "commands/dispatch.h"
#include "commands/rows.h"
#include "state/app_state.h"
#include "window/panel_states.h"
#include "window/panels.h"
#include "workflows/clip_actions/copy_clip.h"

namespace jorvabel::commands {

namespace {

using history::model::HistoryQuery;
using state::AppState;
using state::HistoryEnvironment;

}  // namespace

void add_history_rows(CommandTable& table) {
  table.add(sync_row(
      "query_history",
      [](runtime::App&, AppState& state, HistoryQuery request) {
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          return env.history_service.database()->query_history(request);
        }));
      },
      Shared<AppState>{}, Arg<HistoryQuery>{"request"}));

  // Facets take the same request as query_history plus an optional source_query; when that is
  // absent, an empty string is passed on.
  table.add(sync_row(
      "get_history_facets",
      [](runtime::App&, AppState& state, HistoryQuery request, std::optional<std::string> source_query) {
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          return env.history_service.database()->history_facets(request, source_query.value_or(""));
        }));
      },
      Shared<AppState>{}, Arg<HistoryQuery>{"request"}, OptArg<std::string>{"sourceQuery"}));

  // Writes the clip to the clipboard and marks it used; answers whether it
  // moved to the top.
  table.add(sync_row(
      "copy_clip",
      [](runtime::App& app, AppState& state, std::string id, std::optional<bool> plain_text) {
        auto pasteboard = app.platform().pasteboard;
        // SystemClipboard requires a non-null pasteboard, so this check has to come before it is
        // built; the history is not touched when it fails.
        if (!pasteboard) return Reply::app_error(error::AppError::platform("no clipboard on this platform"));
        clipboard::system::SystemClipboard clipboard(pasteboard);
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          return workflows::clip_actions::copy_clip(clipboard, env.history_service, state.settings_service, id,
                                                    plain_text.value_or(false));
        }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}, OptArg<bool>{"plainText"}));

  // A call without an id hands set an empty optional rather than leaving the selection untouched.
  table.add(sync_row(
      "set_quick_selection",
      [](runtime::App&, window::QuickSelectionState& selection, std::optional<std::string> id) {
        selection.set(std::move(id));
        return Reply::null();
      },
      Shared<window::QuickSelectionState>{}, OptArg<std::string>{"id"}));

  // Hides the calling window's panel (reason Escape) through the main-thread
  // bridge; a failure of either is Platform with its text.
  table.add(sync_row(
      "hide_panel",
      [](runtime::App& app, std::string calling_window) {
        auto hidden = window::hide_panel(app, calling_window, window::HideReason::Escape);
        if (!hidden) return Reply::app_error(error::AppError::platform(hidden.error().text()));
        return Reply::null();
      },
      CallingWindow{}));

  // Both flags count as false when left out, so a call with no arguments asks for the panel with
  // no selected clip and neither flag set.
  table.add(sync_row(
      "show_full_panel",
      [](runtime::App& app, std::optional<std::string> selected_id, std::optional<bool> settings,
         std::optional<bool> permission_guide) {
        return reply(window::open_full_panel(app, std::move(selected_id), settings.value_or(false),
                                             permission_guide.value_or(false)));
      },
      OptArg<std::string>{"selectedId"}, OptArg<bool>{"settings"}, OptArg<bool>{"permissionGuide"}));

  table.add(sync_row(
      "get_clip",
      [](runtime::App&, AppState& state, std::string id) {
        return reply(state.history_runtime.with_current(
            [&](const HistoryEnvironment& env) { return env.history_service.get(id); }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}));

  // The page size is read as a u32 with UINT32_MAX as its limit, so 4294967295 is the largest
  // accepted and 4294967296 is refused before the handler runs.
  table.add(sync_row(
      "get_clip_page",
      [](runtime::App&, AppState& state, std::string id, std::uint32_t page_size) {
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          return env.history_service.database()->clip_page(id, page_size);
        }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}, Arg<std::uint32_t>{"pageSize"}));
}

}  // namespace jorvabel::commands
