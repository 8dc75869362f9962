// Paste: puts a stored clip on the clipboard, hides the panel it was chosen
// in and posts the paste chord into the application that was in front
// before the panel opened. Log target "jorvabel_lib::workflows::paste_clip".
#pragma once

#include <string_view>

#include "clipboard/system/system_clipboard.h"
#include "error/app_error.h"
#include "history/service/history_service.h"
#include "paste/outcome.h"
#include "paste/paste_controller.h"
#include "runtime/app.h"
#include "settings/service/settings_service.h"

namespace jorvabel::workflows::paste_clip {

// Runs on a blocking-pool thread. Errors (settings or flavors unreadable,
// nothing writable, a write refused) leave the clipboard and the panel as
// they were; every outcome but AlreadyInProgress means the clip was written
// (and marked used, unless that alone failed, which is only logged). The
// busy claim is released on every path.
error::Result<paste::PasteOutcome> paste_clip(runtime::App& app, const clipboard::system::SystemClipboard& clipboard,
                                              const history::service::HistoryService& history,
                                              paste::PasteController& controller,
                                              const settings::service::SettingsService& settings,
                                              std::string_view window_label, std::string_view id, bool plain_text);

}  // namespace jorvabel::workflows::paste_clip
