// Scaling an image to another size, for thumbnails and fitted previews.
#pragma once

#include <cstdint>

#include "image/codec.h"

namespace jorvabel::image {

// `source` scaled to `width` × `height` (both at least 1) with a triangle
// filter as wide as the scale (each output pixel averages the input pixels
// it covers; enlarging interpolates linearly), each channel on its own.
Image resize(const Image& source, std::uint32_t width, std::uint32_t height);

}  // namespace jorvabel::image
