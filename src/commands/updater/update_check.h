// The shell's update check for the pages ("plugin:updater|check") and the
// closing of the handle it answers ("plugin:resources|close").
#pragma once

#include <cstdint>
#include <optional>

#include "commands/reply.h"
#include "updater/plugin.h"

namespace jorvabel::commands::updater {

// The check's time limit when the page gives none.
inline constexpr std::uint64_t kDefaultCheckTimeoutMs = 30'000;

// null when no newer version is offered; otherwise {"rid", "version",
// "currentVersion", "date", "body"} with "rid" a handle kept until it is
// closed. A failure answers the service's text as it stands. Blocks for the
// request: call from a worker.
Reply check_for_update(jorvabel::updater::UpdaterPlugin& plugin, std::optional<std::uint64_t> timeout_ms);

// null, for an unknown handle too.
Reply close_update_handle(jorvabel::updater::UpdaterPlugin& plugin, std::uint64_t rid);

}  // namespace jorvabel::commands::updater
