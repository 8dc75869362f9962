#include "clipboard/system/watcher.h"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "support/log.h"

namespace jorvabel::clipboard::system {
namespace {

void wait(const WatcherOptions& options, std::chrono::milliseconds duration, std::stop_token stop) {
  if (stop.stop_requested()) return;
  if (options.sleep) {
    options.sleep(duration, stop);
  } else {
    std::this_thread::sleep_for(duration);
  }
}

// Watches one context until its change count can no longer be read.
void watch(const WatcherOptions& options, const std::shared_ptr<platform::PasteboardContext>& context,
           CaptureHandler& handler, std::stop_token stop) {
  auto last = context->change_count();
  if (!last) return;
  while (!stop.stop_requested()) {
    wait(options, options.poll_interval, stop);
    if (stop.stop_requested()) return;
    auto now = context->change_count();
    if (!now) return;
    // Captures run here, so polling pauses while one is in progress, and
    // every change within one interval is taken as one.
    if (*now != *last) handler.on_clipboard_change();
    last = now;
  }
}

}  // namespace

void run_watcher(const WatcherOptions& options, std::shared_ptr<const CaptureCallback> callback,
                 std::stop_token stop) {
  while (!stop.stop_requested()) {
    auto context = options.pasteboard->open();
    if (!context) {
      support::log::error(kLogTarget, "clipboard context unavailable: {}", context.error());
      wait(options, options.retry_delay, stop);
      continue;
    }
    {
      CaptureHandler handler(*context, options.source, callback,
                             options.clock ? options.clock : CaptureHandler::Clock(&support::rfc3339::now));
      watch(options, *context, handler, stop);
    }  // the handler and the context go before the pause
    context = {};
    if (stop.stop_requested()) return;
    support::log::warn(kLogTarget, "clipboard watcher stopped; restarting");
    wait(options, options.retry_delay, stop);
  }
}

error::Result<void> start_watcher(WatcherOptions options, CaptureCallback callback) {
  auto shared = std::make_shared<const CaptureCallback>(std::move(callback));
  try {
    std::thread thread([options = std::move(options), shared = std::move(shared)] {
      // Linux names threads in at most 15 bytes; a refused name changes
      // nothing about the watcher.
      (void)pthread_setname_np(pthread_self(), kWatcherThreadName);
      run_watcher(options, shared, std::stop_token());
    });
    thread.detach();
  } catch (const std::system_error& e) {
    return std::unexpected(error::AppError::platform(e.what()));
  }
  return {};
}

}  // namespace jorvabel::clipboard::system
