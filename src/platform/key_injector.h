// Synthesised key presses into the application in front: the paste chord.
#pragma once

namespace jorvabel::platform {

// The keystrokes that paste: Ctrl+V in most applications, Ctrl+Shift+V in
// terminals (where Ctrl+V is a control character), Shift+Insert where a
// terminal pastes the PRIMARY selection.
enum class PasteChord { CtrlV, CtrlShiftV, ShiftInsert };

enum class KeyPermission {
  Ready,               // key events can be posted
  PermissionRequired,  // the desktop refuses synthesised input (no XTEST)
  Unsupported,         // a session where posted keys cannot reach other applications
};

class KeyInjector {
 public:
  virtual ~KeyInjector() = default;

  // Whether this program may post key events now. Cheap; any thread.
  virtual KeyPermission permission() = 0;

  // Posts `chord` to whatever has the keyboard focus, after releasing every
  // modifier the user still holds. False when the events could not be
  // created or sent.
  virtual bool post_paste(PasteChord chord) = 0;
};

}  // namespace jorvabel::platform
