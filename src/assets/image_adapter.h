// The image service as the asset pictures use it: the codec's decoders with
// its pixel cap, a resize, and PNG encoding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "assets/fit.h"
#include "image/codec.h"

namespace jorvabel::assets {

// Bytes in any format the codec knows (recognised from the bytes); none when
// they are not an image or have more pixels than image::kMaxPixels.
std::optional<image::Image> decode_bytes(std::span<const std::uint8_t> bytes);
// The file decoded as `format` (the caller picks it from the name): none when
// its bytes are another format, it cannot be read, or decoding fails.
std::optional<image::Image> decode_file(const std::filesystem::path& path, image::Format format);
// `source` resized to `size` and encoded as PNG; none on failure.
std::optional<std::vector<std::uint8_t>> fit_and_encode(const image::Image& source, Size size);

}  // namespace jorvabel::assets
