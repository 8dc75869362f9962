// Which application a clipboard item came from: what the writer declares,
// else the application in front, else what a background sampler saw in
// front during the last 2 s. Writes no log lines.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "clipboard/source/source_app.h"
#include "error/app_error.h"
#include "platform/clock.h"
#include "platform/workspace.h"

namespace jorvabel::clipboard::source {

inline constexpr std::chrono::milliseconds kSampleInterval{150};
inline constexpr std::chrono::seconds kRecentFreshness{2};
inline constexpr const char* kTrackerThreadName = "jorvabel-source";

// Clipboard types consulted (read only).
inline constexpr std::string_view kRemoteClipboardType = "com.apple.is-remote-clipboard";
inline constexpr std::string_view kDeclaredSourceType = "org.nspasteboard.source";
inline constexpr std::string_view kQtPngType = "com.trolltech.anymime.image--png";

class SourceTracker final : public SourceAppLookup, public std::enable_shared_from_this<SourceTracker> {
 public:
  // Looks up desktop entries from the environment (XDG data directories).
  SourceTracker(std::shared_ptr<platform::Workspace> workspace, std::shared_ptr<platform::Clock> clock);

  // Starts the sampler thread (every 150 ms, while the tracker lives; the
  // tracker must be owned by a shared_ptr).
  // Platform with the system's text when the thread cannot be spawned.
  error::Result<void> start();

  // The source of the item now on the clipboard; never fails. Candidates in
  // order: the remote-clipboard marker (answered at once), the declared
  // source, a Qt PNG while Snipaste runs, the application in front (both id
  // and name known), the owner of the active window. The first candidate
  // decides (none when not meaningful); with no candidate, a source seen
  // at most 2 s ago.
  std::optional<history::model::SourceApp> source_app(platform::PasteboardContext& context) override;

  // Records a meaningful application as seen now; others are dropped.
  void remember_source(history::model::SourceApp app);

  // The application a writer names: a desktop id, a desktop entry or an
  // executable path.
  static std::optional<history::model::SourceApp> resolve(std::string_view value);

 private:
  struct RecentSource {
    history::model::SourceApp app;
    platform::Clock::TimePoint seen_at;
  };

  std::shared_ptr<platform::Workspace> workspace_;
  std::shared_ptr<platform::Clock> clock_;
  std::mutex recent_mutex_;
  std::optional<RecentSource> recent_;
};

}  // namespace jorvabel::clipboard::source
