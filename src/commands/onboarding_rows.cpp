/*
 * Binds the onboarding bodies to the command names a page can call. The ArgReader specialisations
 * turn JSON arguments into enum values before a body runs, so an unreadable kind or language is
 * answered with a rejection text and the body is not entered. Results go back through reply(), as
 * null or the error's JSON, except where a body's value needs its own conversion to JSON text. The
 * specialisations have to stay above add_onboarding_rows, because the row templates used there
 * instantiate them.
 */
#include <optional>

#include "commands/dispatch.h"
#include "commands/onboarding/onboarding_commands.h"
#include "commands/rows.h"
#include "state/app_state.h"

namespace jorvabel::commands {

template <>
struct ArgReader<onboarding::PermissionKind> {
  static std::expected<onboarding::PermissionKind, support::json::Error> read(const support::json::Value& v) {
    return onboarding::read_permission_kind(v);
  }
};

template <>
struct ArgReader<settings::model::LanguagePreference> {
  static std::expected<settings::model::LanguagePreference, support::json::Error> read(const support::json::Value& v) {
    return settings::model::read_language_preference(v);
  }
};

void add_onboarding_rows(CommandTable& table) {
  // On the async run time: building the guide's web view waits for the
  // main thread.
  table.add(async_row(
      "open_permission_guide",
      [](runtime::App& app, state::AppState& state, onboarding::PermissionKind kind) {
        return reply(onboarding::open_permission_guide(app, state, kind));
      },
      Shared<state::AppState>{}, Arg<onboarding::PermissionKind>{"kind"}));

  table.add(sync_row(
      "close_permission_guide",
      [](runtime::App& app, std::optional<bool> restart) {
        // A missing or null restart counts as false, so the guide closes without a restart being
        // requested.
        return reply(onboarding::close_permission_guide(app, restart.value_or(false)));
      },
      OptArg<bool>{"restart"}));

  table.add(sync_row("start_current_app_drag",
                     [](runtime::App& app) { return reply(onboarding::start_current_app_drag(app)); }));

  table.add(
      sync_row("reveal_current_app", [](runtime::App& app) { return reply(onboarding::reveal_current_app(app)); }));

  table.add(sync_row("get_auto_paste_permission_status", [](runtime::App& app) {
    // The body already returns a JSON object as text, so it is wrapped as it is; to_json_text
    // would quote it into a string.
    return Reply::value(onboarding::auto_paste_permission_status(app));
  }));

  table.add(sync_row("open_auto_paste_settings",
                     [](runtime::App& app) { return reply(onboarding::open_auto_paste_settings(app)); }));

  table.add(sync_row(
      "set_language_preference",
      [](runtime::App&, state::AppState& state, settings::model::LanguagePreference language) {
        auto stored = onboarding::set_language_preference(state, language);
        if (!stored) return Reply::app_error(stored.error());
        // Answers with the language read back after storing, not with the argument; to_json_text
        // adds the quotes that make it a JSON string.
        return Reply::value(to_json_text(settings::model::to_text(*stored)));
      },
      Shared<state::AppState>{}, Arg<settings::model::LanguagePreference>{"language"}));
}

}  // namespace jorvabel::commands
