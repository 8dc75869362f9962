// The capture workflow: where a clip taken from the clipboard is stored,
// retention applied and the windows told. start() is how the program's
// start-up sets the whole capture pipeline going.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "clipboard/source/source_app.h"
#include "clipboard/system/watcher.h"
#include "error/app_error.h"
#include "history/model/clip.h"
#include "platform/directories.h"
#include "runtime/app.h"
#include "settings/service/settings_service.h"
#include "state/app_state.h"
#include "state/history_runtime.h"

namespace jorvabel::workflows::capture {

// Sends one event to every window; failures are the sender's to ignore.
using Emit = std::function<void(std::string_view event, std::string payload_json)>;

// Stores `clip` in the environment in force (the demo one while demo mode
// is on), applies retention with the stored settings' retention_days and
// history_limit, then emits "history_changed" {"latest_id": id}. Errors of
// the settings read, the runtime lock, the store or retention come back
// unchanged and nothing is emitted (a clip stored before a retention
// failure stays).
error::Result<void> capture(const platform::Directories& dirs, const Emit& emit,
                            const state::HistoryRuntime& runtime,
                            const settings::service::SettingsService& settings_service,
                            const history::model::NewClip& clip);

// The capture callback of the watcher: capture() over copies of the
// runtime and settings handles and of app's event sink and directories.
clipboard::system::CaptureCallback capture_callback(runtime::App& app, const state::AppState& state);

// Starts the clipboard watcher, once per process, from the start-up
// routine: reads the clipboard through app.platform().pasteboard, asks
// `source` where items come from (none: every clip has no source), stores
// every capture through capture() and sends "history_changed" through
// app.platform().events. Returns at once; the watcher runs until the
// process ends. Fails (Platform) when the watcher thread cannot be spawned
// or the platform lacks its clipboard, event sink or directories.
error::Result<void> start(runtime::App& app, const state::AppState& state,
                          std::shared_ptr<clipboard::source::SourceAppLookup> source = nullptr);

}  // namespace jorvabel::workflows::capture
