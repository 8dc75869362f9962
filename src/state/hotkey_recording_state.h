// Set while the page's shortcut recorder is open, so that pressing the
// global hotkey reaches the recorder instead of toggling a panel. Written
// only by set_hotkey_recording (main thread), read by the hotkey handler.
#pragma once

#include <atomic>

namespace jorvabel::state {

struct HotkeyRecordingState {
  std::atomic<bool> recording{false};
};

}  // namespace jorvabel::state
