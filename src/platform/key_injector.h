// Synthesised key presses into the application in front: the paste chord.
#pragma once

namespace jorvabel::platform {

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

  // Posts one paste chord (Ctrl+V) to whatever has the keyboard focus, after
  // releasing every modifier the user still holds. False when the events
  // could not be created or sent.
  virtual bool post_paste() = 0;
};

}  // namespace jorvabel::platform
