#include "platform/linux/x11_activation.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/x11_display.h"
#include "platform/linux/x11_focus_change.h"
#include "support/log.h"

namespace jorvabel::platform::linux_desktop {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::platform::activation";

// Listens for raw button presses anywhere on the screen, on this thread's
// own connection; the pointer position and the windows under it, from the
// root's child down to the deepest, are read at each press.
void watch_raw_presses(Display* display, int opcode, std::function<void(X11Activation::Press)> on_press) {
  Window root = DefaultRootWindow(display);
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != GenericEvent || event.xcookie.extension != opcode) continue;
    if (!XGetEventData(display, &event.xcookie)) continue;
    bool press = event.xcookie.evtype == XI_RawButtonPress;
    X11Activation::Press pressed;
    if (press) pressed.time = static_cast<XIRawEvent*>(event.xcookie.data)->time;
    XFreeEventData(display, &event.xcookie);
    if (!press) continue;
    Window root_return = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, root, &root_return, &child, &pressed.x, &pressed.y, &wx, &wy, &mask)) continue;
    // A window may vanish between two queries (a menu closed by this very
    // press): its error ends the walk instead of the process.
    XErrorTrap trap(display);
    for (int depth = 0; child && depth < 32; ++depth) {
      pressed.windows.push_back(child);
      Window below = 0;
      int rx = 0, ry = 0;
      if (!XQueryPointer(display, child, &root_return, &below, &rx, &ry, &wx, &wy, &mask)) break;
      child = below;
    }
    on_press(std::move(pressed));
  }
}

// The X server's time now, through one of our realized windows; 0 when none is.
unsigned long server_time_now(const GtkPanelWindows& windows) {
  for (const auto& window : windows.all()) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->gtk_window()));
    if (gdk && GDK_IS_X11_WINDOW(gdk)) return gdk_x11_get_server_time(gdk);
  }
  return 0;
}

// Server times wrap around after about 49 days.
bool not_before(unsigned long time, unsigned long reference) {
  return std::int32_t(std::uint32_t(time) - std::uint32_t(reference)) >= 0;
}

}  // namespace

X11Activation::X11Activation(std::shared_ptr<GtkPanelWindows> windows, std::shared_ptr<MainLoop> loop)
    : windows_(std::move(windows)), loop_(std::move(loop)) {
  for (const auto& window : windows_->all()) {
    g_signal_connect(window->gtk_window(), "notify::is-active", G_CALLBACK(on_active_changed), this);
  }
  int event = 0, error = 0;
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    XQueryExtension(gdk_x11_display_get_xdisplay(display), "XInputExtension", &xi_opcode_, &event, &error);
  }
  gdk_window_add_filter(nullptr, on_focus_event, this);
}

X11Activation::~X11Activation() {
  gdk_window_remove_filter(nullptr, on_focus_event, this);
  for (const auto& window : windows_->all()) g_signal_handlers_disconnect_by_data(window->gtk_window(), this);
}

GdkFilterReturn X11Activation::on_focus_event(GdkXEvent* native, GdkEvent*, gpointer self) {
  auto* activation = static_cast<X11Activation*>(self);
  auto change = read_focus_change(*static_cast<XEvent*>(native), activation->xi_opcode_);
  if (!change) return GDK_FILTER_CONTINUE;
  if (change->grab_began()) {
    activation->keyboard_grabbed_ = true;
  } else if (change->focus_in || change->mode == XINotifyWhileGrabbed) {
    // The grab ended with the focus back with us, or the focus moved
    // elsewhere under the grab (a window manager's switcher): judge again.
    if (std::exchange(activation->keyboard_grabbed_, false)) on_active_changed(nullptr, nullptr, activation);
  }
  return GDK_FILTER_CONTINUE;
}

void X11Activation::set_policy(ActivationPolicy policy) {
  policy_ = policy;
  for (const auto& window : windows_->all()) {
    gtk_window_set_skip_taskbar_hint(window->gtk_window(), policy == ActivationPolicy::Accessory);
  }
}

bool X11Activation::is_active() {
  for (const auto& window : windows_->all()) {
    if (gtk_widget_get_mapped(GTK_WIDGET(window->gtk_window())) && gtk_window_is_active(window->gtk_window())) {
      return true;
    }
  }
  return false;
}

void X11Activation::on_active_changed(GObject*, GParamSpec*, gpointer self) {
  auto* activation = static_cast<X11Activation*>(self);
  // Focus moving between two of our windows passes through "none active";
  // the state is judged once the pending focus events are handled.
  if (activation->settle_pending_) return;
  activation->settle_pending_ = true;
  g_idle_add(settle, activation);
}

gboolean X11Activation::settle(gpointer self) {
  auto* activation = static_cast<X11Activation*>(self);
  activation->settle_pending_ = false;
  // A keyboard grab (our own hotkey's, while its chord is pressed) takes the
  // focus from the active window only until it ends, and a panel shown in
  // place of another (the quick panel handing over to the main one) has the
  // focus once the window manager grants it: neither is a loss of activation.
  bool handing_over = std::ranges::any_of(activation->windows_->all(),
                                          [](const auto& window) { return window->awaiting_focus(); });
  bool active =
      activation->is_active() || (activation->was_active_ && (activation->keyboard_grabbed_ || handing_over));
  bool resigned = activation->was_active_ && !active;
  activation->was_active_ = active;
  if (resigned) {
    activation->resigned_at_ = server_time_now(*activation->windows_);
    for (const auto& handler : activation->resign_handlers_) handler();
  }
  return G_SOURCE_REMOVE;
}

void X11Activation::watch_resign_active(std::function<void()> handler) {
  resign_handlers_.push_back(std::move(handler));
}

error::Result<void> X11Activation::watch_outside_clicks(std::function<void()> handler) {
  if (click_handler_) {
    *click_handler_ = std::move(handler);
    return {};
  }
  // Opened here so a missing extension is reported to the caller; the
  // connection then belongs to the watcher thread alone.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::unexpected(error::AppError::platform("cannot open the X display for outside clicks"));
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    XCloseDisplay(display);
    return std::unexpected(error::AppError::platform("the X server has no XInput 2 for outside clicks"));
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XFlush(display);
  click_handler_ = std::make_shared<std::function<void()>>(std::move(handler));
  std::thread([display, opcode, this] {
    watch_raw_presses(display, opcode, [this](Press press) {
      (void)loop_->post([this, press = std::move(press)] { click_at(press); });
    });
  }).detach();
  support::log::debug(kTarget, "watching raw button presses for outside clicks");
  return {};
}

void X11Activation::click_at(const Press& press) {
  ++presses_.seen;
  presses_.dismissing = false;
  bool panel_shown = false;
  for (const auto& window : windows_->all()) {
    GtkWidget* widget = GTK_WIDGET(window->gtk_window());
    // Shown counts from the show request on: the window manager may not
    // have mapped the window yet, and the press dismisses it all the same.
    panel_shown = panel_shown || gtk_widget_get_visible(widget);
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk || !gtk_widget_get_mapped(widget)) continue;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    if (press.x >= frame.x && press.y >= frame.y && press.x < frame.x + frame.width &&
        press.y < frame.y + frame.height) {
      return;
    }
  }
  // Any other window of ours (the tray icon, the preview window) is no
  // outside either: GDK knows exactly the windows this process made.
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    for (unsigned long xid : press.windows) {
      if (gdk_x11_window_lookup_for_display(display, xid)) return;
    }
  }
  ++presses_.outside;
  // The press may have taken the focus away before it reached us here: the
  // panels it dismissed are hidden already, but we lost activation after it.
  presses_.dismissing = panel_shown || (resigned_at_ != 0 && not_before(resigned_at_, press.time));
  if (click_handler_ && *click_handler_) (*click_handler_)();
}

bool X11Activation::take_dismissing_press() { return std::exchange(presses_.dismissing, false); }

}  // namespace jorvabel::platform::linux_desktop
