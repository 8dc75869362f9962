/*
 * Sorts focus events into grab-related and real changes, from either core events or XInput 2
 * cookies, which are both reduced to the same four fields so that the predicates need not know the
 * source.
 */
#include "platform/linux/x11_focus_change.h"

#include <X11/extensions/XInput2.h>

namespace jorvabel::platform::linux_desktop {

bool FocusChange::grab_began() const { return !focus_in && (mode == XINotifyGrab || mode == XINotifyPassiveGrab); }

bool FocusChange::moved_while_grabbed() const {
  return !focus_in && mode == XINotifyWhileGrabbed && detail != XINotifyInferior;
}

std::optional<FocusChange> read_focus_change(const XEvent& event, int xi_opcode) {
  if (event.type == FocusIn || event.type == FocusOut) {
    // Core and XInput 2 modes and details share their values.
    return FocusChange{event.type == FocusIn, event.xfocus.mode, event.xfocus.detail, event.xfocus.window};
  }
  // The checks run in this order because the cookie fields mean something only for a GenericEvent,
  // and an opcode of -1 must match no extension.
  if (event.type != GenericEvent || xi_opcode < 0 || event.xcookie.extension != xi_opcode || !event.xcookie.data ||
      (event.xcookie.evtype != XI_FocusIn && event.xcookie.evtype != XI_FocusOut)) {
    return std::nullopt;
  }
  const auto* focus = static_cast<const XIFocusOutEvent*>(event.xcookie.data);
  return FocusChange{event.xcookie.evtype == XI_FocusIn, focus->mode, focus->detail, focus->event};
}

}  // namespace jorvabel::platform::linux_desktop
