/*
 * Finds the application behind a clipboard item by trying sources from the most specific to the
 * least. A detached sampler thread keeps noting the application in front, and source_app() uses
 * that note only when no candidate turned up. The two threads share the recent source under its
 * mutex. start() relies on weak_from_this(), so a shared_ptr must already own the tracker.
 */
#include "clipboard/source/tracker.h"

#include <pthread.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

#include "platform/common/desktop_apps.h"
#include "support/child_process.h"
#include "support/unicode.h"

namespace jorvabel::clipboard::source {
namespace {

using history::model::SourceApp;

std::string_view trim_declared(std::string_view text) {
  // The explicit length 4 keeps the leading NUL in the set; without it the literal would end there
  // and nothing would be trimmed.
  constexpr std::string_view kTrimmed{"\0 \n\r", 4};
  auto first = text.find_first_not_of(kTrimmed);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

bool snipaste_running() {
  // pgrep exits with 0 when a process matches; a failure to run it counts as not running.
  auto finished = support::child_process::run({"pgrep", "-x", "Snipaste"});
  return finished && finished->exit_status == 0;
}

}  // namespace

SourceTracker::SourceTracker(std::shared_ptr<platform::Workspace> workspace, std::shared_ptr<platform::Clock> clock)
    : workspace_(std::move(workspace)), clock_(std::move(clock)) {}

error::Result<void> SourceTracker::start() {
  try {
    // The thread holds only a weak pointer, so it does not keep the tracker alive and its loop
    // ends once the tracker is gone.
    std::thread([weak = weak_from_this()] {
      (void)pthread_setname_np(pthread_self(), kTrackerThreadName);
      while (auto self = weak.lock()) {
        if (auto app = self->workspace_->front_application()) self->remember_source(SourceApp{app->id, app->name});
        // The clock is held separately so that the strong reference can be dropped before
        // sleeping; otherwise the tracker would outlive its last owner by up to one interval.
        auto clock = self->clock_;
        self.reset();
        clock->sleep_until(clock->now() + kSampleInterval);
      }
    }).detach();
  } catch (const std::system_error& e) {
    return std::unexpected(error::AppError::platform(e.what()));
  }
  return {};
}

void SourceTracker::remember_source(SourceApp app) {
  if (!app.is_meaningful()) return;
  std::lock_guard lock(recent_mutex_);
  recent_ = RecentSource{std::move(app), clock_->now()};
}

std::optional<SourceApp> SourceTracker::resolve(std::string_view value) {
  auto app = platform::common::find_application(value);
  if (!app) return std::nullopt;
  return SourceApp{app->id, app->name};
}

std::optional<SourceApp> SourceTracker::source_app(platform::PasteboardContext& context) {
  auto listed = context.types();
  // An unreadable type list counts as empty, which leaves the declared source and the front
  // application still to be tried.
  std::vector<std::string> types = listed ? std::move(*listed) : std::vector<std::string>{};
  auto offers = [&](std::string_view type) { return std::ranges::find(types, type) != types.end(); };
  if (offers(kRemoteClipboardType)) return SourceApp{std::string(kRemoteClipboardType), "Universal Clipboard"};

  std::optional<SourceApp> candidate;
  if (auto declared = context.read_raw(kDeclaredSourceType)) {
    std::string text = support::unicode::to_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(declared->data()), declared->size()));
    // A declared name that resolves to no application leaves the candidate empty, and the search
    // goes on.
    candidate = resolve(trim_declared(text));
  }
  // The type is tested first, so the process lookup runs only for items that offer a Qt PNG.
  if (!candidate && offers(kQtPngType) && snipaste_running()) candidate = resolve("com.Snipaste");
  if (!candidate) {
    // On X11 the application in front and the owner of the active window
    // are one question; with both id and name it is the first candidate,
    // with either it is the second.
    if (auto front = workspace_->front_application()) candidate = SourceApp{front->id, front->name};
  }
  if (candidate) {
    // A candidate without meaning ends the search with none; the recent source is not consulted in
    // its place.
    if (candidate->is_meaningful()) return candidate;
    return std::nullopt;
  }

  std::optional<RecentSource> recent;
  {
    std::lock_guard lock(recent_mutex_);
    recent = recent_;
  }
  // The limit is inclusive: a source seen exactly 2 s ago still counts, one seen 2.1 s ago does
  // not.
  if (recent && clock_->now() - recent->seen_at <= kRecentFreshness) return recent->app;
  return std::nullopt;
}

}  // namespace jorvabel::clipboard::source
