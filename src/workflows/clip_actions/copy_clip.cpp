/*
 * Reads the settings and the clip's flavors, writes them to the clipboard, and only then records
 * the use. Everything that can return an error happens no later than the write.
 */
#include "workflows/clip_actions/copy_clip.h"

#include "support/log.h"

namespace jorvabel::workflows::clip_actions {

error::Result<bool> copy_clip(const clipboard::system::SystemClipboard& clipboard,
                              const history::service::HistoryService& history,
                              const settings::service::SettingsService& settings, std::string_view id,
                              bool plain_text, bool also_primary) {
  auto stored = settings.get_stored();
  if (!stored) return std::unexpected(stored.error());
  auto flavors = history.database()->get_flavors(id);
  if (!flavors) return std::unexpected(flavors.error());
  if (auto written = clipboard.write(std::move(*flavors), plain_text, stored->trim_whitespace, also_primary);
      !written) {
    return std::unexpected(written.error());
  }
  // Marking comes after the write so that a failed copy does not count as a use. From here the
  // copy stands, whatever the history update does.
  auto changed = history.mark_used(id, stored->move_used_to_top);
  if (!changed) {
    support::log::warn("jorvabel_lib::workflows::clip_actions",
                       "clipboard copy succeeded but history usage update failed: {}", changed.error());
    return false;
  }
  return stored->move_used_to_top && *changed;
}

}  // namespace jorvabel::workflows::clip_actions
