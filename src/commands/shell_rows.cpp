#include "commands/dispatch.h"
#include "commands/rows.h"
#include "onboarding/model/onboarding_state.h"
#include "onboarding/service/onboarding_service.h"
#include "startup/startup_failure.h"
#include "state/app_state.h"

namespace jorvabel::commands {

template <>
struct ArgReader<onboarding::model::OnboardingState> {
  static std::expected<onboarding::model::OnboardingState, support::json::Error> read(const support::json::Value& v) {
    return onboarding::model::read_onboarding_state(v);
  }
};

void add_shell_rows(CommandTable& table) {
  // A constant: this build's preview capability.
  table.add(sync_row("get_preview_capability", [](runtime::App&) {
    return Reply::value(R"({"provider":"macos_quicklook","reason":null,"version":null})");
  }));

  // Ends the main loop with status 0; the answer may not reach the page.
  table.add(sync_row("quit_app", [](runtime::App& app) {
    app.exit(0);
    return Reply::null();
  }));

  // The failure record in start-up failure mode, else null.
  table.add(sync_row(
      "get_startup_failure",
      [](runtime::App&, std::shared_ptr<startup::StartupFailure> failure) {
        return Reply::value(failure ? to_json_text(*failure) : "null");
      },
      MaybeShared<startup::StartupFailure>{}));

  // Always the program's own database, never a demo history's.
  table.add(sync_row(
      "get_onboarding_state",
      [](runtime::App&, state::AppState& state) {
        auto stored = onboarding::service::OnboardingService(state.database).get();
        if (!stored) return Reply::app_error(stored.error());
        return Reply::value(onboarding::model::to_json(*stored));
      },
      Shared<state::AppState>{}));

  table.add(sync_row(
      "save_onboarding_state",
      [](runtime::App&, state::AppState& state, onboarding::model::OnboardingState onboarding) {
        auto saved = onboarding::service::OnboardingService(state.database).save(std::move(onboarding));
        if (!saved) return Reply::app_error(saved.error());
        return Reply::value(onboarding::model::to_json(*saved));
      },
      Shared<state::AppState>{}, Arg<onboarding::model::OnboardingState>{"onboarding"}));
}

}  // namespace jorvabel::commands
