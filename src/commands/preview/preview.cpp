/*
 * Runs the preview commands against the history environment in force. Each body does its work
 * inside with_current, so the preview service it uses belongs to one environment from start to
 * end. The shared PreviewState is passed in by the caller and tells whether a preview is showing.
 */
#include "commands/preview/preview.h"

#include "preview/quicklook.h"
#include "support/log.h"

namespace jorvabel::commands::preview {

namespace {
constexpr std::string_view kLogTarget = "jorvabel_lib::commands::preview";
}  // namespace

using workflows::preview_clip::PreviewOutcome;

error::Result<PreviewOutcome> preview_clip(const platform::Platform& app, const state::AppState& state,
                                           window::PreviewState& preview_state, std::string_view id,
                                           std::optional<std::uint64_t> index) {
  // An absent index is logged and used as 0, so the line reads the same for a missing index and an
  // explicit 0.
  support::log::info(kLogTarget, "preview requested: index={}", index.value_or(0));
  return state.history_runtime.with_current([&](const state::HistoryEnvironment& env) {
    return workflows::preview_clip::preview(app, preview_state, env.preview_service, id, index.value_or(0));
  });
}

error::Result<PreviewOutcome> preview_onboarding_example(const platform::Platform& app,
                                                         const state::AppState& state,
                                                         window::PreviewState& preview_state,
                                                         ::jorvabel::preview::GuideExample example, bool open) {
  return state.history_runtime.with_current([&](const state::HistoryEnvironment& env) -> error::Result<PreviewOutcome> {
    // Runs for both values of open. If the close fails, its error is returned and no example is
    // started.
    if (preview_state.open.load()) {
      if (auto closed = ::jorvabel::preview::close_quicklook(app, preview_state); !closed) {
        return std::unexpected(closed.error());
      }
    }
    // Also the answer when nothing was showing, so closing twice is not an error.
    if (!open) return PreviewOutcome::NativeClosed;
    auto opened = env.preview_service.toggle_onboarding_example(app, preview_state, example);
    if (!opened) return std::unexpected(opened.error());
    // A false from the service is an answer, NotPreviewable; only a failed call takes the error
    // path above.
    return *opened ? PreviewOutcome::NativeOpened : PreviewOutcome::NotPreviewable;
  });
}

}  // namespace jorvabel::commands::preview
