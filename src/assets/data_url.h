// Pictures as the front end receives them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace jorvabel::assets {

// "data:<media_type>;base64,<bytes in standard, padded Base64>".
std::string data_url(std::string_view media_type, std::span<const std::uint8_t> bytes);

// data_url("image/png", png).
std::string png_data_url(std::span<const std::uint8_t> png);

}  // namespace jorvabel::assets
