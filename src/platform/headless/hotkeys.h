// The hotkey service as a table of held chords, with the presses and
// releases a test sends (the driver's "hotkey" control line).
// Failure switches: "register" and "unregister" fail every call;
// "register:<chord>" and "unregister:<chord>" fail for one chord (compared
// canonically), as when another program holds it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/fail_switch.h"
#include "platform/hotkeys.h"

namespace jorvabel::platform::headless {

struct HeldChord {
  std::string chord;  // the text it was registered with
  std::string kind;   // the handler's kind
};

class HeadlessHotkeys : public HotkeyService {
 public:
  error::Result<void> register_chord(std::string_view chord, HotkeyHandler handler) override;
  error::Result<void> unregister(std::string_view chord) override;
  bool is_registered(std::string_view chord) override;

  // Calls the handler of the held chord with a press or a release; false
  // when the chord is not held.
  bool send(std::string_view chord, HotkeyState state);
  // The held chords, by canonical text.
  std::vector<HeldChord> held() const;
  // Switches failures; "register:<chord>" and "unregister:<chord>" are
  // stored under the chord's canonical text. False for an unknown operation.
  bool fail(std::string_view operation, std::string text);
  bool unfail(std::string_view operation);

 private:
  struct Entry {
    std::string chord;
    HotkeyHandler handler;
  };
  FailSwitch failures_{{"register", "unregister", "register:", "unregister:"}};
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> held_;  // by canonical text
};

}  // namespace jorvabel::platform::headless
