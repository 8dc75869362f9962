// Whether a key-chord text ("Control+Command+C": modifier segments joined by
// "+", the main key last) may be stored or registered as the global shortcut.
// Looks at the text only; whether the chord can be registered is the hotkey
// service's question.
#pragma once

#include <expected>
#include <string_view>

#include "settings/hotkey/validation_error.h"

namespace jorvabel::settings::hotkey {

// Success, or the first rule the text breaks. Never fails otherwise.
std::expected<void, HotkeyValidationError> validate_hotkey(std::string_view hotkey);

// True for "Control", "Command", "Alt", "Shift", "Ctrl" and "Super". Only
// tells a lone modifier (MissingModifier) from a lone unknown word
// (UnsupportedKey); "Ctrl" and "Super" are still refused before a main key.
bool allowed_modifier(std::string_view segment);

}  // namespace jorvabel::settings::hotkey
