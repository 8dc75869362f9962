/*
 * Gives each validation error two fixed texts, one for logs and one for the front end, and wraps
 * the latter as an application error. The switches have no default label, which lets a compiler
 * warn when a new variant lacks its text.
 */
#include "settings/hotkey/validation_error.h"

namespace jorvabel::settings::hotkey {

std::string_view name(HotkeyValidationError error) {
  switch (error) {
    case HotkeyValidationError::InvalidFormat: return "InvalidFormat";
    case HotkeyValidationError::MissingModifier: return "MissingModifier";
    case HotkeyValidationError::UnsupportedKey: return "UnsupportedKey";
    case HotkeyValidationError::DuplicateModifier: return "DuplicateModifier";
  }
  return "InvalidFormat";  // unreachable: the switch covers every variant
}

// The view refers to a string literal, so it stays valid for the whole process.
std::string_view code(HotkeyValidationError error) {
  switch (error) {
    case HotkeyValidationError::InvalidFormat: return "HOTKEY_INVALID_FORMAT";
    case HotkeyValidationError::MissingModifier: return "HOTKEY_MISSING_MODIFIER";
    case HotkeyValidationError::UnsupportedKey: return "HOTKEY_UNSUPPORTED_KEY";
    case HotkeyValidationError::DuplicateModifier: return "HOTKEY_DUPLICATE_MODIFIER";
  }
  return "HOTKEY_INVALID_FORMAT";  // unreachable: the switch covers every variant
}

// Only the code text is passed on; the variant's name is not.
error::AppError to_app_error(HotkeyValidationError error) { return error::AppError::hotkey(code(error)); }

}  // namespace jorvabel::settings::hotkey
