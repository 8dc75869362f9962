// The paste chord posted through the XTEST extension.
#pragma once

#include "platform/key_injector.h"

namespace jorvabel::platform::linux_desktop {

// Permission: Unsupported in a Wayland session (WAYLAND_DISPLAY set or
// XDG_SESSION_TYPE=wayland: posted X events never reach native windows),
// Ready when the display has XTEST, else PermissionRequired.
// Posting: releases every modifier key the user still physically holds (the
// hotkey's keys may be down; XTEST would merge them into the chord), then
// presses the chord's modifiers, its key, and releases them in reverse.
class XTestInjector final : public KeyInjector {
 public:
  KeyPermission permission() override;
  bool post_paste(PasteChord chord) override;
};

}  // namespace jorvabel::platform::linux_desktop
