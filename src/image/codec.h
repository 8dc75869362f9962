// Decoding clipboard and file images (PNG, JPEG and TIFF only, recognised by
// their leading bytes) to RGBA pixels, and encoding pixels as PNG.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jorvabel::image {

// Largest decoded image, in pixels (200 MB of RGBA). A larger one, or one
// whose header claims more, is undecodable: a small file must not be able to
// make us allocate gigabytes.
inline constexpr std::uint64_t kMaxPixels = 50'000'000;

enum class Format { Png, Jpeg, Tiff };

// Eight bits per channel, RGBA, rows top to bottom, no padding.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// The format the leading bytes announce; none for every other kind of data.
std::optional<Format> sniff(std::span<const std::uint8_t> bytes);

// Decodes PNG, JPEG or TIFF data. Fails with a display text for any other
// format, corrupt data, or an image of more than `max_pixels` pixels (checked
// from the header before any pixel memory is taken).
std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels = kMaxPixels);

// The image as PNG bytes. Fails when the image is empty or its pixel buffer
// does not match its size.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image);

}  // namespace jorvabel::image
