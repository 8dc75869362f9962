/*
 * Answers which window and application are in front, whether a process lives, and brings a window
 * forward. The queries go through window properties read on the calling thread's connection, each
 * under an error trap because the window may vanish between two requests. Root properties count
 * only after the window manager check has passed. `activate` uses the same check to choose between
 * asking the window manager and setting the focus directly.
 */
#include "platform/linux/x11_workspace.h"

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/desktop_apps.h"
#include "platform/linux/x11_display.h"

namespace jorvabel::platform::linux_desktop {
namespace {

// The first 32-bit item of a property of type `type` on `window`, if set.
std::optional<unsigned long> card32_property(Display* display, Window window, const char* name, Atom type) {
  Atom property = XInternAtom(display, name, False);
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  XErrorTrap trap(display);
  // Offset 0 and length 1 are in 32-bit units, so at most one item is fetched. If the property has
  // another type, the call still succeeds but returns no items, hence the checks on type, format
  // and count below.
  int status = XGetWindowProperty(display, window, property, 0, 1, False, type, &actual_type, &format, &count,
                                  &remaining, &data);
  std::optional<unsigned long> value;
  if (!trap.failed() && status == Success && data && actual_type == type && format == 32 && count == 1) {
    // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit systems, so reading them
    // as 32-bit integers would be wrong.
    value = reinterpret_cast<unsigned long*>(data)[0];
  }
  if (data) XFree(data);
  return value;
}

// Whether an EWMH window manager runs: its check window exists and points
// at itself.
bool window_manager_present(Display* display) {
  Window root = DefaultRootWindow(display);
  auto check = card32_property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (!check || *check == 0) return false;
  // After a window manager exits, the root may still name its old window, say 0x400001. Reading
  // from that window then raises an error, which the trap turns into no value; a reused id fails
  // the comparison unless it holds 0x400001 itself.
  auto self = card32_property(display, static_cast<Window>(*check), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return self && *self == *check;
}

// Prefers the pid the client wrote on its window, and asks the server only when that is missing or
// zero. Gives nothing when neither source yields a positive pid.
std::optional<std::int32_t> client_pid(Display* display, Window window) {
  if (auto pid = card32_property(display, window, "_NET_WM_PID", XA_CARDINAL); pid && *pid > 0) {
    return static_cast<std::int32_t>(*pid);
  }
  int event_base = 0, error_base = 0;
  if (!XResQueryExtension(display, &event_base, &error_base)) return std::nullopt;
  XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  XErrorTrap trap(display);
  Status status = XResQueryClientIds(display, 1, &wanted, &count, &values);
  std::optional<std::int32_t> pid;
  if (!trap.failed() && status == Success) {
    for (long i = 0; i < count && !pid; ++i) {
      pid_t found = XResGetClientPid(&values[i]);
      if (found > 0) pid = static_cast<std::int32_t>(found);
    }
  }
  if (values) XResClientIdsDestroy(count, values);
  return pid;
}

// The server's current time, for the activation request: a property change
// on a window of ours comes back with the server's timestamp.
Time server_time(Display* display) {
  Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  Window probe = XCreateWindow(display, root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                               CWEventMask, &attributes);
  Atom atom = XInternAtom(display, "_JORVABEL_TIME", False);
  // Writing zero items still produces a PropertyNotify, which is all that is needed. The probe
  // selected PropertyChangeMask at creation, before this write, so the event cannot be missed.
  XChangeProperty(display, probe, atom, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
  XEvent event;
  // Blocks until the probe's event arrives; events for other windows stay in the queue.
  XWindowEvent(display, probe, PropertyChangeMask, &event);
  XDestroyWindow(display, probe);
  XFlush(display);
  return event.xproperty.time;
}

// The window manager check comes first because a stale `_NET_ACTIVE_WINDOW` would otherwise name a
// window that is gone. Zero means that no window is active.
std::optional<Window> active_window(Display* display) {
  if (!window_manager_present(display)) return std::nullopt;
  auto active = card32_property(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (!active || *active == 0) return std::nullopt;
  return static_cast<Window>(*active);
}

std::optional<WindowClass> class_hint(Display* display, Window window) {
  XClassHint hint{};
  XErrorTrap trap(display);
  Status ok = XGetClassHint(display, window, &hint);
  std::optional<WindowClass> result;
  if (!trap.failed() && ok) result = WindowClass{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return result;
}

}  // namespace

// Needs both window and pid, and gives nothing if either is unknown; `front_application` instead
// goes on with pid 0 or an empty name.
std::optional<FrontWindow> X11Workspace::frontmost() {
  Display* display = thread_display();
  if (!display) return std::nullopt;
  auto window = active_window(display);
  if (!window) return std::nullopt;
  auto pid = client_pid(display, *window);
  if (!pid) return std::nullopt;
  return FrontWindow{*pid, static_cast<std::uint64_t>(*window)};
}

std::int32_t X11Workspace::own_pid() const { return static_cast<std::int32_t>(::getpid()); }

bool X11Workspace::is_alive(std::int32_t pid) {
  if (pid <= 0) return false;
  // /proc/<pid>/stat: "pid (comm) S ..."; the state follows the last ')'.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name may itself contain parentheses, so the last one is searched for: in "12 (a) b) S 1"
  // it is the one after b, and the state S stands two characters on. Zombies (Z) and dead
  // processes (X, x) count as not alive.
  auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  char state = line[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

bool X11Workspace::activate(const FrontWindow& target) {
  Display* display = thread_display();
  if (!display || target.window == 0) return false;
  Window window = static_cast<Window>(target.window);
  XWindowAttributes attributes;
  {
    // Tests that the window exists before asking for it. The message below is sent to the root
    // window, so a vanished target would raise no error there.
    XErrorTrap trap(display);
    Status ok = XGetWindowAttributes(display, window, &attributes);
    if (trap.failed() || !ok) return false;
  }
  XErrorTrap trap(display);
  if (window_manager_present(display)) {
    // Source indication 2: a request on the user's behalf, which window
    // managers honour even under focus-stealing prevention.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = static_cast<long>(server_time(display));
    event.xclient.data.l[2] = 0;
    // Sent to the root with these two masks so that the window manager, which selects for them,
    // receives it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  } else {
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
  }
  // True means that the requests raised no X error. A window manager may still decline, so it does
  // not prove that the window has the focus.
  return !trap.failed();
}

std::optional<AppIdentity> X11Workspace::front_application() {
  Display* display = thread_display();
  if (!display) return std::nullopt;
  auto window = active_window(display);
  if (!window) return std::nullopt;
  auto pid = client_pid(display, *window);
  auto hint = class_hint(display, *window);
  return platform::common::identify_application(hint ? hint->name : "", pid.value_or(0));
}

std::optional<WindowClass> X11Workspace::window_class(std::uint64_t window) {
  Display* display = thread_display();
  if (!display || window == 0) return std::nullopt;
  return class_hint(display, static_cast<Window>(window));
}

}  // namespace jorvabel::platform::linux_desktop
