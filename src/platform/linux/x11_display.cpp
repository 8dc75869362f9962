#include "platform/linux/x11_display.h"

#include <memory>
#include <mutex>

namespace jorvabel::platform::linux_desktop {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

thread_local std::unique_ptr<Display, DisplayCloser> t_display;
// The innermost trap of this thread; the handler records into it. Errors
// outside any trap are ignored rather than ending the process.
thread_local XErrorTrap* t_trap = nullptr;
thread_local int* t_trap_code = nullptr;

// The handler installed before ours (GDK's, in the desktop program): it
// gets every error that no trap of ours is waiting for.
XErrorHandler g_previous = nullptr;

int record_error(Display* display, XErrorEvent* event) {
  if (t_trap_code) {
    if (*t_trap_code == 0) *t_trap_code = event->error_code;
    return 0;
  }
  if (g_previous && display != t_display.get()) return g_previous(display, event);
  return 0;
}

void install_handler_once() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous = XSetErrorHandler(record_error); });
}

}  // namespace

Display* thread_display() {
  install_handler_once();
  if (!t_display) t_display.reset(XOpenDisplay(nullptr));
  return t_display.get();
}

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(t_trap) {
  install_handler_once();
  // Errors of requests made before the trap belong to whoever made them.
  XSync(display_, False);
  t_trap = this;
  t_trap_code = &code_;
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  t_trap = outer_;
  t_trap_code = outer_ ? &outer_->code_ : nullptr;
}

bool XErrorTrap::failed() {
  XSync(display_, False);
  return code_ != 0;
}

}  // namespace jorvabel::platform::linux_desktop
