// The update manifest ("latest.json"):
//   {"version":"0.13.1","notes":"…","pub_date":"2025-06-01T00:00:00Z",
//    "platforms":{"linux-x86_64":{"url":"https://…","signature":"…"}}}
// "notes" and "pub_date" may be left out; other keys are passed over.
#pragma once

#include <optional>
#include <string_view>

#include "updater/update.h"

namespace jorvabel::updater {

inline constexpr std::string_view kPlatformKey = "linux-x86_64";

// The update the manifest offers when its version is newer than
// `current_version`, else none. A fault is "update manifest is invalid:
// DETAIL"; the detail never quotes the document, so nothing the server sent
// can make the failure look like a network one.
Outcome<std::optional<UpdateDescription>> read_manifest(std::string_view text, std::string_view current_version);

}  // namespace jorvabel::updater
