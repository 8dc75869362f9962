// The program as a whole on the desktop: whether it shows in the task list
// (activation policy), whether one of its windows is active, and the two
// signals that dismiss the panels (a click into another program, the
// program losing the active state).
#pragma once

#include <functional>

#include "error/app_error.h"

namespace jorvabel::platform {

enum class ActivationPolicy {
  Regular,    // an ordinary application with a task-list entry
  Accessory,  // no task-list entry; reached through the status item and hotkey
};

class Activation {
 public:
  virtual ~Activation() = default;
  virtual void set_policy(ActivationPolicy policy) = 0;
  virtual ActivationPolicy policy() const = 0;
  // True while one of the program's windows is the desktop's active window.
  virtual bool is_active() = 0;
  // Calls `handler` on the main thread for every mouse-button press aimed at
  // another program's window, for the life of the process. Fails when the
  // desktop cannot report such clicks.
  virtual error::Result<void> watch_outside_clicks(std::function<void()> handler) = 0;
  // Calls `handler` on the main thread whenever the program stops being
  // active: one of its windows was active and now none is. A panel just
  // shown and still waiting for the focus does not count as active.
  virtual void watch_resign_active(std::function<void()> handler) = 0;
};

}  // namespace jorvabel::platform
