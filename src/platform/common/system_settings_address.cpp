/*
 * Recognises System Settings addresses by an exact, case-sensitive prefix and builds the error
 * that refuses them. refuse_system_settings does not test the prefix itself, so
 * is_system_settings_address has to be asked first.
 */
#include "platform/common/system_settings_address.h"

#include <string>

#include "support/log.h"

namespace jorvabel::platform::common {

bool is_system_settings_address(std::string_view address) {
  return address.starts_with("x-apple.systempreferences:");
}

error::AppError refuse_system_settings(std::string_view address) {
  support::log::warn("jorvabel_lib::platform::opener", "no handler for a System Settings address on Linux: {}",
                     address);
  return error::AppError::platform(std::string("System Settings is not available on Linux: ") + std::string(address));
}

}  // namespace jorvabel::platform::common
