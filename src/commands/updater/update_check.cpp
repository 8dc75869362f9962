/*
 * Answers the page's update check and releases the handle that check hands out. A found update is
 * held by the plugin under its "rid" until close_update_handle gives it back.
 */
#include "commands/updater/update_check.h"

#include <limits>
#include <string>

#include "support/json.h"

namespace jorvabel::commands::updater {

Reply check_for_update(jorvabel::updater::UpdaterPlugin& plugin, std::optional<std::uint64_t> timeout_ms) {
  constexpr std::uint64_t kLongest = std::numeric_limits<long>::max();
  // Clamped while still unsigned, because milliseconds count in a signed type and a huge value
  // from the page could turn negative.
  auto limit = std::chrono::milliseconds(std::min(timeout_ms.value_or(kDefaultCheckTimeoutMs), kLongest));
  auto service = plugin.build(limit);
  if (!service) return Reply::text_error(service.error());
  auto offered = (*service)->check(plugin.closing());
  if (!offered) return Reply::text_error(offered.error());
  if (!*offered) return Reply::null();
  const auto& update = **offered;
  std::string out;
  support::json::ObjectWriter w(out);
  w.number("rid", plugin.hold(update));
  w.string("version", update.version);
  w.string("currentVersion", update.current_version);
  w.optional_string("date", update.date);
  w.optional_string("body", update.body);
  w.finish();
  return Reply::value(std::move(out));
}

Reply close_update_handle(jorvabel::updater::UpdaterPlugin& plugin, std::uint64_t rid) {
  // A larger number is ignored rather than narrowed: 2^32 + 5 would be cut to 5 and close another
  // handle.
  if (rid <= std::numeric_limits<std::uint32_t>::max()) plugin.close(static_cast<std::uint32_t>(rid));
  return Reply::null();
}

}  // namespace jorvabel::commands::updater
