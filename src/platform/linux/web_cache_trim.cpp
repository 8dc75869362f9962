/*
 * Feeds one HiddenPanelsTrim from a repeating GLib timeout and from the panels' "show" signals,
 * and clears the web context's caches when a timed look gets true from it.
 */
#include "platform/linux/web_cache_trim.h"

#include "platform/linux/web_context.h"
#include "support/log.h"

namespace jorvabel::platform::linux_desktop {

WebCacheTrim::WebCacheTrim(WebContext& context, std::shared_ptr<Clock> clock, std::function<bool()> any_shown,
                           std::chrono::seconds quiet)
    : context_(context), clock_(std::move(clock)), any_shown_(std::move(any_shown)), trim_(quiet) {
  // With kLookSeconds at 5, a quiet of 9 s gives a look every second, 10 s one every 5 s.
  source_ = g_timeout_add_seconds(quiet < std::chrono::seconds(2 * kLookSeconds) ? 1 : kLookSeconds, on_look, this);
}

WebCacheTrim::~WebCacheTrim() {
  // The timeout and the signal handlers hold a bare `this`, so both end here.
  if (source_) g_source_remove(source_);
  for (auto [panel, handler] : watched_) {
    g_signal_handler_disconnect(panel, handler);
    g_object_unref(panel);
  }
}

void WebCacheTrim::watch(GtkWindow* panel) {
  // Keeps the pointer valid until the destructor disconnects the handler.
  g_object_ref(panel);
  watched_.emplace_back(panel, g_signal_connect(panel, "show", G_CALLBACK(on_show), this));
}

void WebCacheTrim::on_show(GtkWidget*, gpointer self) {
  auto* trim = static_cast<WebCacheTrim*>(self);
  trim->trim_.observe(trim->clock_->now(), true);
}

gboolean WebCacheTrim::on_look(gpointer self) {
  auto* trim = static_cast<WebCacheTrim*>(self);
  if (trim->trim_.observe(trim->clock_->now(), trim->any_shown_())) {
    trim->context_.drop_caches();
    support::log::info("jorvabel_lib::platform", "both panels hidden for a while: web caches dropped");
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace jorvabel::platform::linux_desktop
