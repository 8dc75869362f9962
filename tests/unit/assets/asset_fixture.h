// An asset service over an in-memory history, with pictures made to size.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_service.h"
#include "assets/image_adapter.h"
#include "support/crypto.h"
#include "unit/preview/preview_fixture.h"

namespace jorvabel::assets_testing {

// A PNG of `width` × `height` in one colour.
inline std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height) {
  image::Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0x80)};
  auto png = assets::fit_and_encode(image, {width, height});
  EXPECT_TRUE(png.has_value());
  return png.value_or(std::vector<std::uint8_t>{});
}

// The size of the PNG inside a "data:image/png;base64," URL; 0 × 0 when it is not one.
inline assets::Size png_size_of(const std::optional<std::string>& url) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  if (!url || !url->starts_with(kPrefix)) return {};
  auto bytes = support::crypto::base64_decode(std::string_view(*url).substr(kPrefix.size()));
  if (!bytes) return {};
  auto image = assets::decode_bytes(*bytes);
  if (!image) return {};
  return {image->width, image->height};
}

}  // namespace jorvabel::assets_testing
