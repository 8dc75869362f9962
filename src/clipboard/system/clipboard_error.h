// The error a failed clipboard operation becomes.
#pragma once

#include <string>

#include "error/app_error.h"

namespace jorvabel::clipboard::system {

// The Clipboard variant carrying the clipboard service's (or the image
// codec's) display text.
inline error::AppError clipboard_error(std::string text) { return error::AppError::clipboard(std::move(text)); }

}  // namespace jorvabel::clipboard::system
