// Copy: puts a stored clip on the clipboard without pasting it.
#pragma once

#include <string_view>

#include "clipboard/system/system_clipboard.h"
#include "error/app_error.h"
#include "history/service/history_service.h"
#include "settings/service/settings_service.h"

namespace jorvabel::workflows::clip_actions {

// Writes clip `id`'s flavors (with the settings' trimming, only "text/plain"
// in `plain_text` mode), then marks it used. Answers true when the clip was
// moved to the top (move_used_to_top on and the use recorded). Errors of
// the settings read, the flavor read and the write come back unchanged
// (an unknown id is Clipboard "clip has no writable flavors"); a failed
// usage update after the write is only logged, and answers false.
// `also_primary` offers the clip as the PRIMARY selection too (a paste
// into a terminal that takes Shift+Insert).
error::Result<bool> copy_clip(const clipboard::system::SystemClipboard& clipboard,
                              const history::service::HistoryService& history,
                              const settings::service::SettingsService& settings, std::string_view id,
                              bool plain_text, bool also_primary = false);

}  // namespace jorvabel::workflows::clip_actions
