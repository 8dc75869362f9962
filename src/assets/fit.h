// The sizes pictures are fitted to before they are sent to the front end.
#pragma once

#include <cstdint>

namespace jorvabel::assets {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const Size&) const = default;
};

// The box of the full preview and of the thumbnail.
inline constexpr Size kPreviewBox{960, 640};
inline constexpr Size kThumbnailBox{56, 56};

// `image` scaled, up or down, by the one factor
// min(box.width / image.width, box.height / image.height), each side rounded
// to the nearest whole pixel (a half rounds up) and at least 1. Computed in
// exact integer arithmetic, so 1280 × 720 into 56 × 56 is 56 × 32 (31.5
// rounded up), never 56 × 31. `image` must have both sides above 0 and
// `box` both sides below 2^30.
Size fit_into(Size image, Size box);

}  // namespace jorvabel::assets
