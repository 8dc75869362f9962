/*
 * Carries out shows and hides on the native panel and reports what the window says afterwards, not
 * what was asked of it. The first show also installs the watchers, which lead back through
 * dismiss_panels to hide_panel and from there to hide_native_panel. The lifecycle slots are only
 * read here; moving them is left to the callers.
 */
#include "window/macos/panel.h"

#include <string>

#include "support/log.h"
#include "window/lifecycle/panel_lifecycle_state.h"
#include "window/panels.h"

namespace jorvabel::window::macos {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::window::macos";

// The text equals the main-thread bridge's timeout, so a caller cannot tell a failed hide from a
// bridge that gave no answer.
error::AppError bridge_failure() { return error::AppError::platform(std::string(kBridgeFailure)); }

}  // namespace

bool show_as_panel(runtime::App& app, std::string_view label) {
  install_deactivation_observer(app);
  auto panel = app.platform().windows->panel(label);
  if (!panel) return false;
  panel->set_collection_behavior(kShownCollectionBehavior);
  panel->show_and_make_key();
  bool key = panel->is_key();
  support::log::info(kTarget, "show_panel: label={}, key={}, app_active={}", label, key,
                     app.platform().activation->is_active());
  return key;
}

error::Result<void> hide_native_panel(runtime::App& app, std::string_view label) {
  auto panel = app.platform().windows->panel(label);
  if (!panel) return std::unexpected(bridge_failure());
  panel->order_out();
  bool key = panel->is_key();
  // A visibility the window cannot report counts as still visible.
  bool visible = panel->is_visible().value_or(true);
  support::log::info(kTarget, "panel handoff: label={}, key={}, visible={}", label, key, visible);
  if (key || visible) return std::unexpected(bridge_failure());
  return {};
}

bool panels_are_hidden(runtime::App& app) {
  for (std::string_view label : {"main", "quick"}) {
    auto panel = app.platform().windows->panel(label);
    // As in hide_native_panel, a visibility that cannot be read counts as visible, and a missing
    // panel answers false.
    if (!panel || panel->is_key() || panel->is_visible().value_or(true)) return false;
  }
  return true;
}

void install_deactivation_observer(runtime::App& app) {
  auto lifecycle = app.states().get<lifecycle::PanelLifecycleState>();
  // The state is looked up before the claim: a call made while it is not registered returns
  // without using up the single claim, and a later show can still install the watchers.
  if (!lifecycle || !lifecycle->claim_watcher_installation()) return;
  auto& activation = *app.platform().activation;
  if (!activation.watch_outside_clicks([&app] { dismiss_panels(app); })) {
    support::log::warn(kTarget, "external-click monitor unavailable");
  }
  // The watchers hold the app by reference, so it must outlive them.
  activation.watch_resign_active([&app] { dismiss_panels(app); });
}

void dismiss_panels(runtime::App& app) {
  auto lifecycle = app.states().get<lifecycle::PanelLifecycleState>();
  if (!lifecycle) return;
  auto dismiss = [&](std::string_view label) {
    if (auto hidden = hide_panel(app, label, HideReason::Blur); !hidden) {
      support::log::warn(kTarget, "failed to dismiss {} after external interaction: {}", label, hidden.error());
    }
  };
  // Each phase is read just before its own hide, so the second test sees whatever the first hide
  // changed.
  if (lifecycle->get("main").phase != lifecycle::PanelPhase::Hidden) dismiss("main");
  if (lifecycle->is_shown("quick")) dismiss("quick");
}

}  // namespace jorvabel::window::macos
