/*
 * Takes each clip the watcher reports, stores it, prunes the history and announces the new clip's
 * id. start() checks the platform services, then hands the watcher the closure built by
 * capture_callback(), which calls capture() for every clip. Settings are read first, so a failed
 * read stores nothing, and the event goes out last.
 */
#include "workflows/capture/capture.h"

#include "runtime/events.h"
#include "support/json.h"
#include "workflows/clip_actions/apply_retention.h"

namespace jorvabel::workflows::capture {

error::Result<void> capture(const platform::Directories& dirs, const Emit& emit,
                            const state::HistoryRuntime& runtime,
                            const settings::service::SettingsService& settings_service,
                            const history::model::NewClip& clip) {
  auto settings = settings_service.get_stored();
  if (!settings) return std::unexpected(settings.error());
  // Storing and retention share one `env`, so the limits are applied to the same history that
  // received the clip.
  auto id = runtime.with_current([&](const state::HistoryEnvironment& env) -> error::Result<std::string> {
    auto stored = env.history_service.capture(clip);
    if (!stored) return stored;
    auto retained = clip_actions::apply_retention(dirs, env.history_service, env.preview_service,
                                                  settings->retention_days, settings->history_limit);
    if (!retained) return std::unexpected(retained.error());
    return stored;
  });
  if (!id) return std::unexpected(id.error());
  emit(runtime::events::kHistoryChanged, support::json::write(support::json::Object{{"latest_id", support::json::Value(*id)}}));
  return {};
}

clipboard::system::CaptureCallback capture_callback(runtime::App& app, const state::AppState& state) {
  // Shares the event sink and the directories rather than holding the
  // application: the watcher thread is never joined, so it must not reach
  // into an App that the end of the process is taking down.
  auto events = app.platform().events;
  auto directories = app.platform().directories;
  // The closure owns its copies, so it stays usable after `app` and `state` go out of reach.
  return [events, directories, runtime = state.history_runtime,
          settings = state.settings_service](history::model::NewClip clip) {
    // Capturing `events` by reference is enough here because capture() calls `emit` before it
    // returns. The delivery result is dropped, so a failed send does not turn a stored clip into
    // an error.
    Emit emit = [&events](std::string_view event, std::string payload) { (void)events->deliver(event, payload); };
    return capture(*directories, emit, runtime, settings, clip);
  };
}

error::Result<void> start(runtime::App& app, const state::AppState& state,
                          std::shared_ptr<clipboard::source::SourceAppLookup> source) {
  // The callback dereferences the event sink and directories without checking them, so this test
  // must come before the watcher starts.
  if (!app.platform().pasteboard || !app.platform().events || !app.platform().directories) {
    return std::unexpected(error::AppError::platform("no clipboard service"));
  }
  clipboard::system::WatcherOptions options;
  options.pasteboard = app.platform().pasteboard;
  options.source = source ? std::move(source) : std::make_shared<clipboard::source::FixedSourceApp>();
  return clipboard::system::start_watcher(std::move(options), capture_callback(app, state));
}

}  // namespace jorvabel::workflows::capture
