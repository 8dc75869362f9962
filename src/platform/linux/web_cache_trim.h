// Gives WebKit's caches back while the panels are out of sight: every few
// seconds the main loop looks whether a panel is shown, and the caches of
// the web context are dropped once every panel has been hidden for a
// minute (platform::common::HiddenPanelsTrim decides when). A panel's
// show is heard at once, so a show shorter than the looks' interval starts
// the minute again too. Each drop is logged.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/common/hidden_panels_trim.h"

namespace jorvabel::platform::linux_desktop {

class WebContext;

class WebCacheTrim {
 public:
  static constexpr guint kLookSeconds = 5;

  // Main thread. `context` outlives this; `any_shown` answers whether a
  // panel is on screen. The caches go after `quiet` hidden (looked at
  // every 5 s, or every second where `quiet` is shorter than 10 s).
  WebCacheTrim(WebContext& context, std::shared_ptr<Clock> clock, std::function<bool()> any_shown,
               std::chrono::seconds quiet = common::HiddenPanelsTrim::kQuiet);
  ~WebCacheTrim();
  WebCacheTrim(const WebCacheTrim&) = delete;
  WebCacheTrim& operator=(const WebCacheTrim&) = delete;

  // Hears every show of `panel` (kept referenced until this is destroyed).
  void watch(GtkWindow* panel);

 private:
  static gboolean on_look(gpointer self);
  static void on_show(GtkWidget*, gpointer self);

  WebContext& context_;
  std::shared_ptr<Clock> clock_;
  std::function<bool()> any_shown_;
  common::HiddenPanelsTrim trim_;
  guint source_ = 0;
  std::vector<std::pair<GtkWindow*, gulong>> watched_;
};

}  // namespace jorvabel::platform::linux_desktop
