// The other desktop's System Settings addresses, which every opener refuses
// the same way on Linux.
#pragma once

#include <string_view>

#include "error/app_error.h"

namespace jorvabel::platform::common {

// True for the addresses of the other desktop's System Settings panes
// ("x-apple.systempreferences:..."), which no Linux handler serves.
bool is_system_settings_address(std::string_view address);

// What an opener answers for such an address: logs WARN naming the address
// (target "jorvabel_lib::platform::opener") and returns Platform, so a pane
// that was never opened is never reported as opened.
error::AppError refuse_system_settings(std::string_view address);

}  // namespace jorvabel::platform::common
