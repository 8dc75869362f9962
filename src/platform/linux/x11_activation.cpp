#include "platform/linux/x11_activation.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <thread>

#include "platform/linux/x11_display.h"
#include "support/log.h"

namespace jorvabel::platform::linux_desktop {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::platform::activation";

// Listens for raw button presses anywhere on the screen, on this thread's
// own connection; at each press it reads the pointer position and the
// deepest window under the pointer.
void watch_raw_presses(Display* display, int opcode, std::function<void(int, int, Window)> on_press) {
  Window root = DefaultRootWindow(display);
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != GenericEvent || event.xcookie.extension != opcode) continue;
    if (!XGetEventData(display, &event.xcookie)) continue;
    bool press = event.xcookie.evtype == XI_RawButtonPress;
    XFreeEventData(display, &event.xcookie);
    if (!press) continue;
    Window root_return = 0, child = 0, under = root;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, root, &root_return, &child, &x, &y, &wx, &wy, &mask)) continue;
    while (child != None) {
      under = child;
      int cx = 0, cy = 0;
      if (!XQueryPointer(display, under, &root_return, &child, &cx, &cy, &wx, &wy, &mask)) break;
    }
    on_press(x, y, under);
  }
}

}  // namespace

X11Activation::X11Activation(std::shared_ptr<GtkPanelWindows> windows, std::shared_ptr<MainLoop> loop)
    : windows_(std::move(windows)), loop_(std::move(loop)) {
  for (const auto& window : windows_->all()) {
    g_signal_connect(window->gtk_window(), "notify::is-active", G_CALLBACK(on_active_changed), this);
  }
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
  bool active = activation->is_active();
  bool resigned = activation->was_active_ && !active;
  activation->was_active_ = active;
  if (resigned) {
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
    watch_raw_presses(display, opcode, [this](int x, int y, Window under) {
      (void)loop_->post([this, x, y, under] { click_at(x, y, under); });
    });
  }).detach();
  support::log::debug(kTarget, "watching raw button presses for outside clicks");
  return {};
}

void X11Activation::click_at(int x, int y, unsigned long under) {
  // A press on any window of ours (the status icon in a tray among them) is
  // not a click into another program: the icon's own click shows or hides
  // a panel, and dismissing panels first made it undo itself.
  GdkWindow* ours = gdk_x11_window_lookup_for_display(gdk_display_get_default(), under);
  if (ours && ours != gdk_get_default_root_window()) return;
  for (const auto& window : windows_->all()) {
    GtkWidget* widget = GTK_WIDGET(window->gtk_window());
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (!gdk || !gtk_widget_get_mapped(widget)) continue;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    if (x >= frame.x && y >= frame.y && x < frame.x + frame.width && y < frame.y + frame.height) return;
  }
  if (click_handler_ && *click_handler_) (*click_handler_)();
}

}  // namespace jorvabel::platform::linux_desktop
