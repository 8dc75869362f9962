/*
 * Copies a clip, hides the panel and sends the paste keystroke to the window recorded in the
 * session. paste_clip() claims the session and does the copy, and after_write() carries on from
 * there. Once the copy has succeeded, each obstacle becomes an outcome rather than an error, since
 * the user can still paste by hand. The session's generation is compared repeatedly, because
 * showing a panel advances it and makes the session stale.
 */
#include "workflows/paste_clip/paste_clip.h"

#include "paste/chord.h"
#include "paste/macos/paste.h"
#include "support/log.h"
#include "window/macos/on_main.h"
#include "window/panels.h"
#include "workflows/clip_actions/copy_clip.h"

namespace jorvabel::workflows::paste_clip {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::workflows::paste_clip";

paste::PasteOutcome after_write(runtime::App& app, paste::PasteController& controller, paste::PasteSession session,
                                std::string_view window_label, platform::PasteChord chord) {
  // Checked before hiding, so without permission or platform support the panel stays as it was.
  switch (app.platform().keys->permission()) {
    case platform::KeyPermission::Ready:
      break;
    case platform::KeyPermission::PermissionRequired:
      return paste::PasteOutcome::CopiedPermissionRequired;
    case platform::KeyPermission::Unsupported:
      return paste::PasteOutcome::CopiedUnsupportedPlatform;
  }
  if (controller.generation() != session.generation) return paste::PasteOutcome::CopiedFocusFailed;

  auto hidden = window::macos::on_main(app, [&]() -> error::Result<void> {
    // Compared again on the main thread, since a panel may be shown while this closure waits its
    // turn. If the session began at generation 7 and the counter has moved on, hiding would close
    // the newly shown panel.
    if (controller.generation() != session.generation) {
      return std::unexpected(error::AppError::platform(std::string(window::macos::kBridgeTimeout)));
    }
    return window::hide_panel(app, window_label, window::HideReason::Paste);
  });
  // Merges two layers of failure: the outer result is the bridge's, the inner one is the
  // closure's.
  error::Result<void> hide = hidden ? *hidden : std::unexpected(hidden.error());
  if (!hide) {
    support::log::warn(kTarget, "failed to hide panel before paste: {}", hide.error());
    return paste::PasteOutcome::CopiedFocusFailed;
  }

  if (controller.generation() != session.generation) return paste::PasteOutcome::CopiedFocusFailed;
  // Tested after the hide, so a session without a target still closes the panel and leaves the
  // clip on the clipboard.
  if (!session.target) return paste::PasteOutcome::CopiedTargetLost;
  return paste::macos::paste(app, controller, *session.target, session.generation, chord);
}

}  // namespace

error::Result<paste::PasteOutcome> paste_clip(runtime::App& app, const clipboard::system::SystemClipboard& clipboard,
                                              const history::service::HistoryService& history,
                                              paste::PasteController& controller,
                                              const settings::service::SettingsService& settings,
                                              std::string_view window_label, std::string_view id, bool plain_text) {
  auto session = controller.try_begin();
  if (!session) return paste::PasteOutcome::AlreadyInProgress;

  // The target's class decides the keystroke; a terminal that pastes the
  // PRIMARY selection needs the clip offered there as well.
  const platform::PasteChord chord = session->target
                                         ? paste::chord_for(app.platform().workspace->window_class(session->target->window))
                                         : platform::PasteChord::CtrlV;
  // This is the one step whose failure reaches the caller as an error; no panel has been hidden by
  // then.
  if (auto copied = clip_actions::copy_clip(clipboard, history, settings, id, plain_text, paste::pastes_primary(chord));
      !copied) {
    return std::unexpected(copied.error());
  }

  paste::PasteOutcome outcome = after_write(app, controller, std::move(*session), window_label, chord);
  if (outcome != paste::PasteOutcome::Pasted) {
    support::log::warn(kTarget, "automatic paste degraded to clipboard-only: {}", paste::debug_name(outcome));
  }
  return outcome;
}

}  // namespace jorvabel::workflows::paste_clip
