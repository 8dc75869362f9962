#include "platform/linux/web_cache_trim.h"

#include "platform/linux/web_context.h"
#include "support/log.h"

namespace jorvabel::platform::linux_desktop {

WebCacheTrim::WebCacheTrim(WebContext& context, std::shared_ptr<Clock> clock, std::function<bool()> any_shown)
    : context_(context), clock_(std::move(clock)), any_shown_(std::move(any_shown)) {
  source_ = g_timeout_add_seconds(kLookSeconds, on_look, this);
}

WebCacheTrim::~WebCacheTrim() {
  if (source_) g_source_remove(source_);
}

gboolean WebCacheTrim::on_look(gpointer self) {
  auto* trim = static_cast<WebCacheTrim*>(self);
  if (trim->trim_.observe(trim->clock_->now(), trim->any_shown_())) {
    trim->context_.drop_caches();
    support::log::debug("jorvabel_lib::platform", "panels hidden for a minute: web caches dropped");
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace jorvabel::platform::linux_desktop
