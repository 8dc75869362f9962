// The program's identity, fixed at build time.
#pragma once

#include <string_view>

namespace jorvabel::shell::config {

inline constexpr std::string_view kProductName = "Jorvabel";
inline constexpr std::string_view kVersion = JORVABEL_VERSION;
// Names the per-user data, cache and log directories.
inline constexpr std::string_view kIdentifier = "com.jorvabel.app";

}  // namespace jorvabel::shell::config
