// Why a key-chord text may not serve as the global shortcut.
#pragma once

#include <string_view>

#include "error/app_error.h"

namespace jorvabel::settings::hotkey {

enum class HotkeyValidationError {
  InvalidFormat,      // empty, over 80 characters, or white space at either end
  MissingModifier,    // a lone modifier name: no main key
  UnsupportedKey,     // the last segment is not a main key
  DuplicateModifier,  // a modifier segment that is unknown or repeats an earlier one
};

// The variant's name ("InvalidFormat", ...), used in log lines.
std::string_view name(HotkeyValidationError error);

// The code the front end receives ("HOTKEY_INVALID_FORMAT", ...).
std::string_view code(HotkeyValidationError error);

// The error::AppError `Hotkey` variant carrying code(error).
error::AppError to_app_error(HotkeyValidationError error);

}  // namespace jorvabel::settings::hotkey
