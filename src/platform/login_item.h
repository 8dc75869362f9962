// Starting the program when the user logs in. The entry starts it with the
// one argument "--autostart" (on Linux an XDG autostart desktop file).
#pragma once

#include "error/app_error.h"

namespace jorvabel::platform {

class LoginItem {
 public:
  virtual ~LoginItem() = default;
  // Each fails with the service's own text (as Platform).
  virtual error::Result<bool> is_enabled() = 0;
  virtual error::Result<void> enable() = 0;
  virtual error::Result<void> disable() = 0;
};

}  // namespace jorvabel::platform
