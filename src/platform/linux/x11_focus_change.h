// Focus changes as the X server reports them, read from the raw events GDK
// hands to its filters: core FocusIn/FocusOut, or XInput 2 XI_FocusIn and
// XI_FocusOut (which GDK asks for). Their mode tells a keyboard grab (a
// window manager's move, a passive key grab) from a real change of focus,
// which GTK's focus events do not.
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace jorvabel::platform::linux_desktop {

struct FocusChange {
  bool focus_in = false;
  int mode = 0;       // XINotifyNormal, XINotifyGrab, XINotifyUngrab, XINotifyWhileGrabbed, …
  int detail = 0;     // XINotifyAncestor, …, XINotifyInferior, …
  Window window = 0;  // the window the event is reported on

  // A focus-out only because a keyboard grab began: the focus comes back
  // when the grab ends, unless it moves elsewhere meanwhile.
  bool grab_began() const;
  // The focus moved to another window while a grab was active.
  bool moved_while_grabbed() const;
};

// The focus change in `event`, or none when it is no focus event.
// `xi_opcode` is XInput's major opcode on the event's connection (-1 when
// the server has none); XInput 2 events need their cookie data fetched,
// which GDK does before its filters run.
std::optional<FocusChange> read_focus_change(const XEvent& event, int xi_opcode);

}  // namespace jorvabel::platform::linux_desktop
