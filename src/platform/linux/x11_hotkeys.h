// The system-wide hotkey on X11: our own XGrabKey on the root window, on
// GDK's connection so key events arrive through GDK's event filter on the
// main thread. Each chord is grabbed with and without CapsLock and NumLock,
// so a lock key never disables it; auto-repeat is made detectable, so a
// held chord gives one press and one release.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/common/hotkey_chord.h"
#include "platform/hotkeys.h"

namespace jorvabel::platform::linux_desktop {

// The X keysym name of a chord's main key ("C" -> "c", "Enter" -> "Return",
// "ArrowUp" -> "Up", "PageUp" -> "Page_Up", "F5" -> "F5"); empty when none.
std::string keysym_name(std::string_view key);

class X11Hotkeys final : public HotkeyService {
 public:
  // Main thread, after gtk_init; installs the event filter.
  X11Hotkeys();
  ~X11Hotkeys() override;
  X11Hotkeys(const X11Hotkeys&) = delete;
  X11Hotkeys& operator=(const X11Hotkeys&) = delete;

  // Main thread. Fails (Platform) for a text that is no chord, a key the
  // keyboard lacks, or a chord another client holds (BadAccess).
  error::Result<void> register_chord(std::string_view chord, HotkeyHandler handler) override;
  error::Result<void> unregister(std::string_view chord) override;
  bool is_registered(std::string_view chord) override;
  // The texts of the chords held now.
  std::vector<std::string> held() const;

  struct Grab {
    std::string chord;  // the text registered
    unsigned keycode = 0;
    unsigned modifiers = 0;  // X modifier mask
    bool down = false;       // a press was reported and no release yet
    HotkeyHandler handler;
  };
  // Handles one key event from the filter; true when it was one of ours.
  bool handle(bool press, unsigned keycode, unsigned state);

 private:
  std::map<std::string, Grab> grabs_;  // by canonical chord text
};

}  // namespace jorvabel::platform::linux_desktop
