#include "platform/linux/xtest_injector.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/linux/x11_display.h"

namespace jorvabel::platform::linux_desktop {
namespace {

bool wayland_session() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (wayland && *wayland) || (type && std::string_view(type) == "wayland");
}

bool has_xtest(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  return XTestQueryExtension(display, &event_base, &error_base, &major, &minor);
}

bool key_is_down(const std::array<char, 32>& keys, KeyCode code) {
  return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace

KeyPermission XTestInjector::permission() {
  if (wayland_session()) return KeyPermission::Unsupported;
  Display* display = thread_display();
  if (!display || !has_xtest(display)) return KeyPermission::PermissionRequired;
  return KeyPermission::Ready;
}

bool XTestInjector::post_paste() {
  Display* display = thread_display();
  if (!display || !has_xtest(display)) return false;
  KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  KeyCode v = XKeysymToKeycode(display, XK_v);
  if (control == 0 || v == 0) return false;

  XErrorTrap trap(display);
  std::array<char, 32> keys{};
  XQueryKeymap(display, keys.data());
  static constexpr std::array kModifiers = {XK_Shift_L,   XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,
                                            XK_Alt_R,     XK_Meta_L,  XK_Meta_R,    XK_Super_L,   XK_Super_R,
                                            XK_Hyper_L,   XK_Hyper_R, XK_ISO_Level3_Shift};
  for (KeySym sym : kModifiers) {
    KeyCode code = XKeysymToKeycode(display, sym);
    if (key_is_down(keys, code)) XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
  XTestFakeKeyEvent(display, control, True, CurrentTime);
  XTestFakeKeyEvent(display, v, True, CurrentTime);
  XTestFakeKeyEvent(display, v, False, CurrentTime);
  XTestFakeKeyEvent(display, control, False, CurrentTime);
  return !trap.failed();
}

}  // namespace jorvabel::platform::linux_desktop
