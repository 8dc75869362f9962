// Gives WebKit's caches back while the panels are out of sight: every few
// seconds the main loop looks whether a panel is shown, and the caches of
// the web context are dropped once every panel has been hidden for a
// minute (platform::common::HiddenPanelsTrim decides when).
#pragma once

#include <glib.h>

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/common/hidden_panels_trim.h"

namespace jorvabel::platform::linux_desktop {

class WebContext;

class WebCacheTrim {
 public:
  static constexpr guint kLookSeconds = 5;

  // Main thread. `context` outlives this; `any_shown` answers whether a
  // panel is on screen.
  WebCacheTrim(WebContext& context, std::shared_ptr<Clock> clock, std::function<bool()> any_shown);
  ~WebCacheTrim();
  WebCacheTrim(const WebCacheTrim&) = delete;
  WebCacheTrim& operator=(const WebCacheTrim&) = delete;

 private:
  static gboolean on_look(gpointer self);

  WebContext& context_;
  std::shared_ptr<Clock> clock_;
  std::function<bool()> any_shown_;
  common::HiddenPanelsTrim trim_;
  guint source_ = 0;
};

}  // namespace jorvabel::platform::linux_desktop
