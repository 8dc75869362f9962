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

  // Regular shows the windows in the task list; Accessory keeps them out.
  void set_policy(ActivationPolicy policy) override;
  ActivationPolicy policy() const override { return policy_; }
  bool is_active() override;
  // Starts a thread with its own X connection listening for raw button
  // presses; a press on no window of ours and whose pointer position lies
  // outside every visible panel calls `handler` on the main thread. Fails
  // when the server has no XInput 2.
  error::Result<void> watch_outside_clicks(std::function<void()> handler) override;
  void watch_resign_active(std::function<void()> handler) override;

 private:
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);
  static gboolean settle(gpointer self);
  // `under`: the X window under the pointer at the press.
  void click_at(int x, int y, unsigned long under);

  std::shared_ptr<GtkPanelWindows> windows_;
  std::shared_ptr<MainLoop> loop_;
  ActivationPolicy policy_ = ActivationPolicy::Regular;
  std::vector<std::function<void()>> resign_handlers_;
  std::shared_ptr<std::function<void()>> click_handler_;
  bool was_active_ = false;
  bool settle_pending_ = false;
};

}  // namespace jorvabel::platform::linux_desktop
