// What the panels ask of the preview window (our stand-in for the system's
// preview panel): hide it along with a panel, and whether it holds the focus
// when a panel's blur debounce ends.
#pragma once

#include "runtime/app.h"

namespace jorvabel::window::macos {

// Asks for the preview window to be hidden on the main thread, without
// waiting (nothing without a preview window); a request that cannot be
// posted logs WARN "failed to hide Quick Look with panel: {}". Any thread.
void hide_preview(runtime::App& app);

// True when the preview window is showing and has the keyboard focus.
// Never creates the window.
bool quicklook_has_focus(runtime::App& app);

}  // namespace jorvabel::window::macos
