// The image service as the asset pictures use it: decode with the pixel
// cap, resize and encode as PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "assets/fit.h"

namespace jorvabel::assets {

enum class ImageFormat { Png, Jpeg, Tiff };

// Decoded pixels, 8-bit RGBA, row by row.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Bytes in any format the decoder knows (recognised from the bytes); none
// when they are not an image or the image has more pixels than the cap.
std::optional<Image> decode_bytes(std::span<const std::uint8_t> bytes);
// The file decoded as `format` (the caller picks it from the name); none on
// any failure, the pixel cap included.
std::optional<Image> decode_file(const std::filesystem::path& path, ImageFormat format);
// `image` resized to `size` and encoded as PNG; none on failure.
std::optional<std::vector<std::uint8_t>> fit_and_encode(const Image& image, Size size);

}  // namespace jorvabel::assets
