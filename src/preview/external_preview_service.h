// The preview files of one history environment, kept in the cache
// subdirectory named by the environment ("external-preview", or
// "demo-external-preview" in demo mode), and opening a clip in the preview
// window or a link clip in the browser.
//
// A text, link or colour clip is published as "<id>.txt" (its whole plain
// text), an image clip as "<id>.png" (its stored PNG bytes); a file clip is
// previewed from its own path. A published file is never rewritten: a clip's
// content does not change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "error/app_error.h"
#include "history/service/history_service.h"
#include "platform/directories.h"
#include "platform/opener.h"
#include "platform/platform.h"
#include "preview/cache_paths.h"
#include "preview/guide_examples.h"
#include "support/sync.h"
#include "window/panel_states.h"

namespace jorvabel::preview {

inline constexpr std::string_view kLifecycleLockPoisoned = "preview lifecycle lock poisoned";

class ExternalPreviewService {
 public:
  // Guards nothing but order: publication of preview files against the
  // deletion of clips and files.
  using LifecycleMutex = support::sync::Mutex<std::monostate>;
  using LifecycleGuard = LifecycleMutex::Guard;

  // A service reading clips through a copy of the environment's history
  // service and keeping its files under `cache_namespace`, with a fresh
  // lifecycle mutex (copies of the service share it).
  static ExternalPreviewService with_cache_namespace(history::service::HistoryService history,
                                                     std::string_view cache_namespace);

  const std::string& cache_namespace() const { return cache_namespace_; }

  // Takes the lifecycle mutex; Platform "preview lifecycle lock poisoned"
  // when poisoned. Taken after the history lifecycle mutex, before the
  // database's.
  error::Result<LifecycleGuard> lock_lifecycle() const;

  // Publishes `bytes` as the preview file `file` of clip `id`: writes them
  // to a new "<stem>.<uuid v7>.tmp" beside it, then, under the lifecycle
  // mutex, renames that over `file` only if the clip still exists and `file`
  // is not a regular file yet (an existing file is kept; a link is
  // replaced, never followed). The temporary file never stays behind once
  // the mutex is had. NotFound when the clip is gone, Platform for I/O
  // failures.
  error::Result<void> publish_preview(std::string_view id, const PreviewFile& file,
                                      std::span<const std::uint8_t> bytes) const;

  // Removes "<id>.png", then "<id>.txt" from the preview folder (nothing
  // when the folder is missing, a link or not this user's); a missing file
  // is no error. An id
  // that is not a safe file stem names no preview file and touches nothing.
  // Callers hold the lifecycle mutex. Platform for other I/O failures.
  error::Result<void> delete_cached(const platform::Directories& dirs, std::string_view id) const;

  // Removes the whole cache subdirectory through `files`; none there is
  // success. An entry is removed, never followed, when it is a symbolic
  // link. Takes no lock.
  error::Result<void> clear_cached(const platform::Directories& dirs, platform::Files& files) const;

  // Opens link clip `id` with the default application, without waiting:
  // its plain text (else its preview) as link_text gives it (the origin with
  // `origin_only`, else the whole URL). NotFound for no clip; Validation
  // "clip is not a link record", "link is not a valid URL", "link must use
  // http or https"; Platform with the opener's text.
  error::Result<void> open_link(platform::Opener& opener, std::string_view id, bool origin_only) const;

  // Opens clip `id` in the preview window; `index` picks the file of a file
  // clip. Publishes the preview file first (text and image clips). NotFound
  // for no clip, an image without PNG data, a file index out of range or a
  // file that cannot be examined; otherwise as toggle_quicklook.
  error::Result<bool> toggle(const platform::Platform& app, window::PreviewState& preview_state,
                             std::string_view id, std::uint64_t index) const;

  // Writes the guide example's file (replacing any earlier one) and opens it
  // as toggle_quicklook does. Platform for I/O failures.
  error::Result<bool> toggle_onboarding_example(const platform::Platform& app,
                                                window::PreviewState& preview_state, GuideExample example) const;

  const history::service::HistoryService& history_service() const { return history_service_; }

 private:
  ExternalPreviewService(history::service::HistoryService history, std::string cache_namespace)
      : history_service_(std::move(history)),
        lifecycle_(std::make_shared<LifecycleMutex>()),
        cache_namespace_(std::move(cache_namespace)) {}

  history::service::HistoryService history_service_;
  std::shared_ptr<LifecycleMutex> lifecycle_;
  std::string cache_namespace_;
};

}  // namespace jorvabel::preview
