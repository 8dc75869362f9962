// The update download and install commands ("start_update_download",
// "cancel_update_download", "discard_downloaded_update",
// "install_downloaded_update") and the "jorvabel://update-download" event.
// Their failures are bare texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/reply.h"
#include "commands/updater/download_state.h"
#include "runtime/app.h"
#include "updater/plugin.h"

namespace jorvabel::commands::updater {

inline constexpr std::string_view kCancelled = "UPDATE_CANCELLED";
inline constexpr std::string_view kChanged = "UPDATE_CHANGED";
inline constexpr std::string_view kNotDownloaded = "UPDATE_NOT_DOWNLOADED";
inline constexpr std::chrono::milliseconds kDownloadLimit{120'000};

// Broadcasts {"requestId","kind","percent","error"}; a failed broadcast is
// ignored. Only queues the event, so it may be called under the state lock.
void emit(runtime::App& app, std::string_view request_id, std::string_view kind, std::optional<std::uint8_t> percent,
          std::optional<std::string_view> error);

// Whether a failure text is worth another attempt.
bool is_transient_network_error(std::string_view text);

// min(received × 100 / total, 99), computed without overflow; none when the
// total is unknown or 0.
std::optional<std::uint8_t> download_percent(std::uint64_t received, std::optional<std::uint64_t> total);

Reply start_download(runtime::App& app, std::shared_ptr<UpdaterDownloadState> state,
                     std::shared_ptr<jorvabel::updater::UpdaterPlugin> plugin, std::string expected_version,
                     std::string request_id);
Reply cancel_download(runtime::App& app, UpdaterDownloadState& state);

// As the program ends: stops a download task and an update check in flight
// (at their next progress callback), so the exit does not wait for them.
// Nothing is emitted.
void stop_update_work(runtime::App& app);
Reply discard_download(UpdaterDownloadState& state);
Reply install_download(UpdaterDownloadState& state, jorvabel::updater::UpdaterPlugin& plugin,
                       const std::string& expected_version);

}  // namespace jorvabel::commands::updater
