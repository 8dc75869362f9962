// The icons of the demo environment's sample sources and the application's
// own icon, carried inside the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace jorvabel::assets {

struct BuiltinIcon {
  std::string_view media_type;  // "image/png" or "image/svg+xml"
  std::span<const std::uint8_t> bytes;
};

// The icon of one of the eight demo sources ("demo:edge", "demo:codex",
// "demo:chrome", "demo:safari", "demo:claude", "demo:finder", "demo:preview",
// "demo:jorvabel"); none for any other id, other "demo:" ids included.
std::optional<BuiltinIcon> builtin_icon(std::string_view source_id);

// The application icon: a 256 × 256 PNG, byte for byte the front end's
// "app-icon.png".
std::span<const std::uint8_t> app_icon_png();

}  // namespace jorvabel::assets
