// The system-wide hotkey service: chords registered with a handler that
// hears every press and release, whichever window has the focus.
// Chords are identified by platform::common::parse_chord (letter case and modifier
// order do not make two chords).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::platform {

enum class HotkeyState { Pressed, Released };

struct HotkeyEvent {
  std::string chord;  // the text the chord was registered with
  HotkeyState state = HotkeyState::Pressed;
};

struct HotkeyHandler {
  // A name for diagnostics (which code installed the handler).
  std::string kind;
  // Called on the main thread.
  std::function<void(const HotkeyEvent&)> on_event;
};

class HotkeyService {
 public:
  virtual ~HotkeyService() = default;
  // Takes the chord system-wide. Registering a chord the service already
  // holds replaces its handler and succeeds. Fails with the service's text
  // for a text that is no chord or a chord another program holds.
  virtual error::Result<void> register_chord(std::string_view chord, HotkeyHandler handler) = 0;
  // Gives the chord back. A chord the service does not hold succeeds.
  virtual error::Result<void> unregister(std::string_view chord) = 0;
  // Whether the service holds the chord now.
  virtual bool is_registered(std::string_view chord) = 0;
};

}  // namespace jorvabel::platform
