// The clipboard watcher: a thread of its own that polls the clipboard's
// change count and runs the capture handler once per change it sees.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

#include "clipboard/source/source_app.h"
#include "clipboard/system/capture_handler.h"
#include "error/app_error.h"
#include "platform/pasteboard.h"

namespace jorvabel::clipboard::system {

// The watcher thread's name: the 15 bytes Linux allows of "jorvabel-clipboard".
inline constexpr const char* kWatcherThreadName = "jorvabel-clipbo";

struct WatcherOptions {
  std::shared_ptr<platform::Pasteboard> pasteboard;   // required
  std::shared_ptr<source::SourceAppLookup> source;   // required
  std::chrono::milliseconds poll_interval{500};
  // The pause after a failed context or an ended watch.
  std::chrono::milliseconds retry_delay{1000};
  // Waits between steps; std::this_thread::sleep_for when empty. Tests
  // pass one they step by hand. It should return early once `stop` is
  // requested.
  std::function<void(std::chrono::milliseconds, std::stop_token)> sleep;
  // The capture time of each clip; the system clock when empty.
  CaptureHandler::Clock clock;
};

// Starts the watcher on a detached thread named kWatcherThreadName that runs
// until the process ends. `callback` receives every captured clip. Fails
// (Platform, with the system's text) only when the thread cannot be
// spawned; failing to name it is ignored.
error::Result<void> start_watcher(WatcherOptions options, CaptureCallback callback);

// The watcher loop itself, on the calling thread, until `stop` is
// requested: open a context (on failure ERROR "clipboard context
// unavailable: {}", wait retry_delay, again), read the change count, then
// every poll_interval read it again and capture once when it differs,
// however many changes happened. A failed count read ends the watch: WARN
// "clipboard watcher stopped; restarting", wait retry_delay, start over.
void run_watcher(const WatcherOptions& options, std::shared_ptr<const CaptureCallback> callback,
                 std::stop_token stop);

}  // namespace jorvabel::clipboard::system
