/*
 * Switches the runtime between its real history and a seeded demo one by filling or emptying the
 * optional demo slot; the mode is read back from whether that slot holds anything. Entering and
 * leaving follow the same order under the history lock: close an open preview, delete the outgoing
 * demo's files, then change the slot. An error returns before the slot changes, so the mode
 * reported afterwards is still the old one.
 */
#include "commands/demo/demo_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "demo/environment.h"
#include "preview/quicklook.h"
#include "runtime/events.h"

namespace jorvabel::commands::demo {
namespace {

// Throws away a demo history that never went into force.
void discard(const platform::Platform& platform, state::HistoryEnvironment& environment) {
  (void)environment.preview_service.clear_cached(*platform.directories, *platform.files);
  // Both results are dropped, since the caller is already returning the error that made the new
  // history unwanted.
  if (environment.demo_directory) (void)::jorvabel::demo::remove_directory(*platform.files, *environment.demo_directory);
}

// Removes a demo history's files: its preview cache, then its directory.
error::Result<void> remove_files(const platform::Platform& platform, const state::HistoryEnvironment& environment) {
  // The directory goes last: if the cache cannot be cleared, the demo still has its directory and
  // can stay in force.
  if (auto cleared = environment.preview_service.clear_cached(*platform.directories, *platform.files); !cleared)
    return cleared;
  if (!environment.demo_directory) return {};
  return ::jorvabel::demo::remove_directory(*platform.files, *environment.demo_directory);
}

error::Result<void> close_preview(const platform::Platform& platform, window::PreviewState& preview) {
  if (!preview.open.load()) return {};
  return ::jorvabel::preview::close_quicklook(platform, preview);
}

}  // namespace

std::string_view to_text(RuntimeMode mode) { return mode == RuntimeMode::Demo ? "demo" : "real"; }

error::Result<RuntimeMode> enter_demo_mode(runtime::App& app, state::AppState& state, window::PreviewState& preview) {
  const auto& platform = app.platform();
  auto settings = state.settings_service.get_stored();
  if (!settings) return std::unexpected(settings.error());
  auto created = ::jorvabel::demo::create_environment(platform, settings->language);
  if (!created) return std::unexpected(created.error());
  {
    // A poisoned lock drops the new history; its directory waits for the
    // next start's cleanup.
    auto guard = state.history_runtime.lock();
    if (!guard) return std::unexpected(guard.error());
    auto& runtime = **guard;
    if (auto closed = close_preview(platform, preview); !closed) {
      discard(platform, *created);
      return std::unexpected(closed.error());
    }
    if (runtime.demo) {
      // Entering while a demo is already in force replaces it, so the old files go first; if that
      // fails, the new demo is discarded and the slot keeps the old one.
      if (auto removed = remove_files(platform, *runtime.demo); !removed) {
        discard(platform, *created);
        return std::unexpected(removed.error());
      }
    }
    runtime.demo.reset();
    runtime.demo.emplace(std::move(*created));
  }
  notify(app, RuntimeMode::Demo);
  return RuntimeMode::Demo;
}

error::Result<RuntimeMode> exit_demo_mode(runtime::App& app, state::AppState& state, window::PreviewState& preview) {
  const auto& platform = app.platform();
  {
    auto guard = state.history_runtime.lock();
    if (!guard) return std::unexpected(guard.error());
    auto& runtime = **guard;
    // Leaving when no demo is in force succeeds without closing the preview or sending events.
    if (!runtime.demo) return RuntimeMode::Real;
    if (auto closed = close_preview(platform, preview); !closed) return std::unexpected(closed.error());
    if (auto removed = remove_files(platform, *runtime.demo); !removed) return std::unexpected(removed.error());
    runtime.demo.reset();
  }
  notify(app, RuntimeMode::Real);
  return RuntimeMode::Real;
}

error::Result<RuntimeMode> get_runtime_mode(state::AppState& state) {
  auto guard = state.history_runtime.lock();
  if (!guard) return std::unexpected(guard.error());
  return (**guard).demo ? RuntimeMode::Demo : RuntimeMode::Real;
}

void notify(runtime::App& app, RuntimeMode mode) {
  // The payload must be JSON, so Demo becomes the word demo inside double quotes; no escaping is
  // needed because to_text yields one of two plain words.
  std::string payload = "\"";
  payload += to_text(mode);
  payload += '"';
  (void)app.emit(runtime::events::kRuntimeModeChanged, payload);
  (void)app.emit(runtime::events::kHistoryChanged, R"({"latest_id":null})");
}

}  // namespace jorvabel::commands::demo
