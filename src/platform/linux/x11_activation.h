// The program's standing on the X11 desktop: the task-list policy, whether
// one of our windows is active, clicks into other programs (XInput 2 raw
// button presses seen on the root window) and the moment the program loses
// the active state (none of our toplevels active any more).
#pragma once

#include <memory>
#include <vector>

#include "platform/activation.h"
#include "platform/linux/gtk_panel_window.h"
#include "platform/main_loop.h"

namespace jorvabel::platform::linux_desktop {

class X11Activation final : public Activation {
 public:
  // Main thread. `windows` are our toplevels; `loop` carries clicks seen on
  // the watcher thread to the main thread.
  X11Activation(std::shared_ptr<GtkPanelWindows> windows, std::shared_ptr<MainLoop> loop);
  ~X11Activation() override;
  X11Activation(const X11Activation&) = delete;
  X11Activation& operator=(const X11Activation&) = delete;

  // Regular shows the windows in the task list; Accessory keeps them out.
  void set_policy(ActivationPolicy policy) override;
  ActivationPolicy policy() const override { return policy_; }
  bool is_active() override;
  // Starts a thread with its own X connection listening for raw button
  // presses; a press on no window of ours (neither inside a shown panel's
  // frame nor on any other window this process made) calls `handler` on the
  // main thread. Fails when the server has no XInput 2.
  error::Result<void> watch_outside_clicks(std::function<void()> handler) override;
  void watch_resign_active(std::function<void()> handler) override;

  // Main thread. True once after an outside press that found a panel shown,
  // until the next press: that press has dismissed the panels already, so a
  // status item drawn by another process (whose click is such a press)
  // must not toggle them back.
  bool take_dismissing_press();

  struct Presses {
    unsigned long seen = 0;     // raw presses handled so far
    unsigned long outside = 0;  // of those, on no window of ours
    bool dismissing = false;
  };
  const Presses& presses() const { return presses_; }

  // One raw press as the watcher thread saw it.
  struct Press {
    int x = 0, y = 0;
    unsigned long time = 0;              // the server's time of the press
    std::vector<unsigned long> windows;  // under the pointer, the root's child first
  };

 private:
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);
  static gboolean settle(gpointer self);
  static GdkFilterReturn on_focus_event(GdkXEvent* native, GdkEvent*, gpointer self);
  void click_at(const Press& press);

  std::shared_ptr<GtkPanelWindows> windows_;
  std::shared_ptr<MainLoop> loop_;
  ActivationPolicy policy_ = ActivationPolicy::Regular;
  std::vector<std::function<void()>> resign_handlers_;
  std::shared_ptr<std::function<void()>> click_handler_;
  Presses presses_;
  unsigned long resigned_at_ = 0;  // server time of the last loss of activation
  bool was_active_ = false;
  bool settle_pending_ = false;
  bool keyboard_grabbed_ = false;
  int xi_opcode_ = -1;  // XInput's major opcode on GDK's connection  // a FocusOut for a keyboard grab, not yet ended
};

}  // namespace jorvabel::platform::linux_desktop
