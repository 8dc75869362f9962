// Which keystroke pastes into the target window. Terminals take Ctrl+V as a
// control character: most paste the clipboard with Ctrl+Shift+V, and the X
// terminals of old (xterm, rxvt) paste only the PRIMARY selection, with
// Shift+Insert.
#pragma once

#include <optional>
#include <string_view>

#include "platform/key_injector.h"
#include "platform/workspace.h"

namespace jorvabel::paste {

// The chord for a window of this class: either WM_CLASS name (instance or
// class, any letter case) found in the terminal table decides; an unknown
// window, or one with no class, gets Ctrl+V.
platform::PasteChord chord_for(const std::optional<platform::WindowClass>& window_class);

// Whether `chord` pastes the PRIMARY selection (so the clip must be offered there too).
constexpr bool pastes_primary(platform::PasteChord chord) { return chord == platform::PasteChord::ShiftInsert; }

// The chord as the log names it: "Ctrl+V", "Ctrl+Shift+V", "Shift+Insert".
std::string_view chord_name(platform::PasteChord chord);

}  // namespace jorvabel::paste
