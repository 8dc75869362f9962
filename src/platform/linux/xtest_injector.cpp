/*
 * Synthesises a paste keystroke on an X11 display. The permission query and the posting each fetch
 * the thread's display and probe it for XTEST, but only the query looks at the session type.
 * Posting resolves every keycode first, then clears held modifiers and sends the chord.
 */
#include "platform/linux/xtest_injector.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/linux/x11_display.h"

namespace jorvabel::platform::linux_desktop {
namespace {

bool wayland_session() {
  // An empty WAYLAND_DISPLAY counts as unset, so the session type then decides.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (wayland && *wayland) || (type && std::string_view(type) == "wayland");
}

bool has_xtest(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor);
}

// The keymap holds one bit per keycode: code 37 is bit 5 of byte 4. Code 0 means the keysym has no
// key.
bool key_is_down(const std::array<char, 32>& keys, KeyCode code) {
  return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace

KeyPermission XTestInjector::permission() {
  // Tested before the display, because an X server can answer inside a Wayland session and would
  // give Ready.
  if (wayland_session()) return KeyPermission::Unsupported;
  Display* display = thread_display();
  if (!display || !has_xtest(display)) return KeyPermission::PermissionRequired;
  return KeyPermission::Ready;
}

bool XTestInjector::post_paste(PasteChord chord) {
  Display* display = thread_display();
  if (!display || !has_xtest(display)) return false;
  std::vector<KeySym> held;
  KeySym key = XK_v;
  switch (chord) {
    case PasteChord::CtrlV: held = {XK_Control_L}; break;
    case PasteChord::CtrlShiftV: held = {XK_Control_L, XK_Shift_L}; break;
    case PasteChord::ShiftInsert:
      held = {XK_Shift_L};
      key = XK_Insert;
      break;
  }
  std::vector<KeyCode> codes;
  for (KeySym sym : held) codes.push_back(XKeysymToKeycode(display, sym));
  const KeyCode main = XKeysymToKeycode(display, key);
  // Checked before any event goes out, so an unmapped key fails without leaving a modifier
  // pressed.
  if (main == 0 || std::find(codes.begin(), codes.end(), KeyCode{0}) != codes.end()) return false;

  XErrorTrap trap(display);
  std::array<char, 32> keys{};
  // One snapshot taken before the first fake event, so the loop below releases only keys that were
  // down beforehand.
  XQueryKeymap(display, keys.data());
  static constexpr std::array kModifiers = {XK_Shift_L,   XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,
                                            XK_Alt_R,     XK_Meta_L,  XK_Meta_R,    XK_Super_L,   XK_Super_R,
                                            XK_Hyper_L,   XK_Hyper_R, XK_ISO_Level3_Shift};
  for (KeySym sym : kModifiers) {
    KeyCode code = XKeysymToKeycode(display, sym);
    if (key_is_down(keys, code)) XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, main, True, CurrentTime);
  XTestFakeKeyEvent(display, main, False, CurrentTime);
  // For CtrlShiftV, Shift goes up before Control.
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
  return !trap.failed();
}

}  // namespace jorvabel::platform::linux_desktop
