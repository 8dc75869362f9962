// The status item as recorded state, with the pointer events a test sends
// (the driver's "tray" control line).
// Failure switch: "install" (the desktop refuses the item). An icon that is
// not a PNG image fails installation as a decoder would.
#pragma once

#include <mutex>
#include <optional>

#include "platform/headless/fail_switch.h"
#include "platform/status_item.h"

namespace jorvabel::platform::headless {

class HeadlessStatusItem : public StatusItem {
 public:
  error::Result<void> install(StatusItemDefinition definition) override;

  // Delivers the event to the installed handler; false when none is installed.
  bool send(const StatusItemEvent& event);
  // The installed item's description (its handler included), or none.
  std::optional<StatusItemDefinition> installed() const;
  FailSwitch& failures() { return failures_; }

 private:
  FailSwitch failures_{{"install"}};
  mutable std::mutex mutex_;
  std::optional<StatusItemDefinition> definition_;
};

}  // namespace jorvabel::platform::headless
