/*
 * Fills the command table with the settings page's commands. Each row pairs a command name with a
 * small lambda that calls a settings workflow, the settings service or a body from settings_page,
 * then turns the result into a reply. The table and its argument readers do the unpacking, so the
 * lambdas hold no logic of their own beyond choosing what to pass on.
 */
#include "commands/dispatch.h"
#include "commands/rows.h"
#include "commands/settings_page/settings_commands.h"
#include "runtime/identity.h"
#include "state/app_state.h"
#include "workflows/clip_actions/apply_retention.h"
#include "workflows/settings_update/settings_update.h"

namespace jorvabel::commands {

namespace {

using state::AppState;
namespace body = commands::settings_page;

// A command that opens one fixed page.
Row page_row(std::string name, std::string_view address) {
  // The lambda keeps only a view of the address, and it outlives this call inside the table. Pass
  // a constant with static storage, as the identity pages below are; a view of a temporary string
  // would dangle.
  return sync_row(std::move(name), [address](runtime::App& app) { return reply(body::open_url(app, address)); });
}

}  // namespace

// In each row the Shared and Arg markers follow the order of the lambda's parameters after the
// app. The text in an Arg is the key the page must send, so renaming it breaks the page's call.
void add_settings_rows(CommandTable& table) {
  table.add(sync_row(
      "get_settings",
      [](runtime::App& app, AppState& state) { return reply(workflows::settings_update::get(app, state.settings_service)); },
      Shared<AppState>{}));
  table.add(sync_row(
      "update_settings",
      [](runtime::App& app, AppState& state, settings::model::Settings requested) {
        // The retention pass of a save runs over the environment in force
        // with the new limits, as a capture's does.
        auto retention = [&app](const state::HistoryEnvironment& env, std::optional<std::uint32_t> days,
                                std::optional<std::uint32_t> limit) {
          // The limits come from the caller and the services from the environment it passes in, so
          // this lambda must not read either from the state itself. It borrows the app by
          // reference, which holds for the length of this command.
          return workflows::clip_actions::apply_retention(*app.platform().directories, env.history_service,
                                                          env.preview_service, days, limit);
        };
        return reply(workflows::settings_update::update(app, state.settings_service, state.history_runtime, retention,
                                                        std::move(requested)));
      },
      Shared<AppState>{}, Arg<settings::model::Settings>{"settings"}));

  table.add(sync_row(
      "record_update_check",
      [](runtime::App&, AppState& state) { return reply(state.settings_service.record_update_check()); },
      Shared<AppState>{}));
  table.add(sync_row(
      "skip_update_version",
      [](runtime::App&, AppState& state, std::string version) {
        return reply(state.settings_service.skip_update_version(version));
      },
      Shared<AppState>{}, Arg<std::string>{"version"}));

  table.add(sync_row(
      "set_hotkey_recording",
      [](runtime::App& app, state::HotkeyRecordingState& flag, bool recording) {
        return reply(body::set_hotkey_recording(app, flag, recording));
      },
      Shared<state::HotkeyRecordingState>{}, Arg<bool>{"recording"}));

  // The haptic body returns nothing, so the row answers null by hand instead of going through
  // reply.
  table.add(sync_row("perform_pager_haptic", [](runtime::App& app) {
    body::perform_pager_haptic(app);
    return Reply::null();
  }));
  table.add(sync_row("open_log_dir", [](runtime::App& app) { return reply(body::open_log_dir(app)); }));
  table.add(sync_row("open_file_preview_settings",
                     [](runtime::App& app) { return reply(body::open_file_preview_settings(app)); }));
  table.add(sync_row("open_quicklook_install_page",
                     [](runtime::App& app) { return reply(body::open_quicklook_install_page(app)); }));
  table.add(page_row("open_release_page", runtime::identity::kReleaseNotesPage));
  table.add(page_row("open_repository", runtime::identity::kRepositoryPage));
  table.add(page_row("open_website", runtime::identity::kWebsite));
}

}  // namespace jorvabel::commands
