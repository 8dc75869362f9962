/*
 * Hides the preview window through a posted task and reads its focus directly; without a preview
 * window the first does nothing and the second answers false.
 */
#include "window/macos/quicklook.h"

#include <memory>

#include "support/log.h"

namespace jorvabel::window::macos {

void hide_preview(runtime::App& app) {
  std::shared_ptr<platform::PreviewWindow> preview = app.platform().preview_window;
  if (!preview) return;
  // The task holds its own shared pointer, which keeps the window alive until it runs.
  if (auto posted = app.post([preview] { preview->hide(); }); !posted) {
    support::log::warn("jorvabel_lib::window::macos", "failed to hide Quick Look with panel: {}", posted.error());
  }
}

bool quicklook_has_focus(runtime::App& app) {
  const auto& preview = app.platform().preview_window;
  return preview && preview->has_focus();
}

}  // namespace jorvabel::window::macos
