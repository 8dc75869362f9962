// The page side of the bridge (docs/bridge.md), injected at document start
// into the top frame of every window.
#pragma once

#include <string>
#include <string_view>

namespace jorvabel::platform::linux_desktop {

// The script for a window labelled `label`. It installs
// window.__JORVABEL_BRIDGE__ (invoke, listen, unlisten, emit, windowLabel,
// feedOrigin: `feed_origin` as text, null when empty),
// posts every call to the "bridge" message handler as JSON {cmd, args} and
// reads the reply envelope {"ok": value} or {"err": value}; the shell
// delivers events by calling window.__JORVABEL_DELIVER__(name, payload).
// A primary-button press on an element carrying data-jorvabel-drag-region
// asks the shell to start a window move.
std::string bridge_script(std::string_view label, std::string_view feed_origin = {});

}  // namespace jorvabel::platform::linux_desktop
