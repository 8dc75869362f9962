// Where back-end events go: every window's page (a real desktop), or the
// driver's output (headless). Events are never answered.
#pragma once

#include <string_view>

#include "error/app_error.h"

namespace jorvabel::platform {

class EventSink {
 public:
  virtual ~EventSink() = default;

  // Delivers event `name` with `payload_json` (compact JSON text) to every
  // window, in the order of calls. Callable from any thread; must never wait
  // for the main thread (callers may hold locks the main thread wants).
  virtual error::Result<void> deliver(std::string_view name, std::string_view payload_json) = 0;
};

}  // namespace jorvabel::platform
