// Connections to the X server. Each thread that talks to X has its own
// connection (Xlib connections are not shared across threads here), and X
// protocol errors are caught per call instead of ending the process.
#pragma once

#include <X11/Xlib.h>

namespace jorvabel::platform::linux_desktop {

// This thread's connection to the display named by $DISPLAY, opened on first
// use and closed when the thread ends. nullptr when no display can be opened
// (asked again on the next call).
Display* thread_display();

// Catches the X errors raised by requests made while it lives, on the
// calling thread. Xlib's default handler would print and exit the process; a
// window that vanished between two requests is normal on a desktop.
// Construct, make requests, then ask `failed()`, which syncs first.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to process every request made so far, then tells
  // whether any of them failed since construction.
  bool failed();
  // The first error code seen (0 when none); call after `failed`.
  int error_code() const { return code_; }

 private:
  Display* display_;
  int code_ = 0;
  XErrorTrap* outer_;
};

}  // namespace jorvabel::platform::linux_desktop
