#include "window/macos/quicklook.h"

namespace jorvabel::window::macos {

// The preview window joins the platform with the preview module; until it
// does there is no preview to hide and none can hold the focus.
void hide_preview(shell::App&) {}

bool quicklook_has_focus(shell::App&) { return false; }

}  // namespace jorvabel::window::macos
