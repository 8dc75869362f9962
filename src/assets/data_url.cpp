/*
 * Builds data URLs by plain concatenation, without escaping the media type; the bytes of "Man" as
 * image/png give "data:image/png;base64,TWFu".
 */
#include "assets/data_url.h"

#include "support/crypto.h"

namespace jorvabel::assets {

std::string data_url(std::string_view media_type, std::span<const std::uint8_t> bytes) {
  std::string url = "data:";
  url += media_type;
  url += ";base64,";
  url += support::crypto::base64_encode(bytes);
  return url;
}

std::string png_data_url(std::span<const std::uint8_t> png) { return data_url("image/png", png); }

}  // namespace jorvabel::assets
