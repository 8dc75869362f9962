// Set while the page's shortcut recorder is open, so that pressing the
// global hotkey reaches the recorder instead of toggling a panel. Written
// only by set_hotkey_recording (main thread), read by the hotkey handler.
#pragma once

#include <atomic>

namespace jorvabel::commands::settings {

struct HotkeyRecordingState {
  std::atomic<bool> recording{false};
};

}  // namespace jorvabel::commands::settings
