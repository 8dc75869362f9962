// PNG goes through libpng, JPEG through libjpeg-turbo and TIFF through
// libtiff, the three maintained for hostile input; PNG encoding through
// libpng. The leading bytes pick the decoder, so a decoder never sees a
// format we do not accept, and each image's size is checked against the
// pixel cap from its header before any pixel memory is taken.
#include "image/codec.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "image/decoders.h"

namespace jorvabel::image {
namespace {

constexpr std::uint8_t kPngMagic[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegMagic[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t kTiffLittle[] = {'I', 'I', 0x2A, 0x00};
constexpr std::uint8_t kTiffBig[] = {'M', 'M', 0x00, 0x2A};

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

std::string too_large(std::uint64_t width, std::uint64_t height) {
  return fmt::format("image of {} x {} pixels exceeds the decoding limit", width, height);
}

std::optional<Format> sniff(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, kPngMagic)) return Format::Png;
  if (starts_with(bytes, kJpegMagic)) return Format::Jpeg;
  if (starts_with(bytes, kTiffLittle) || starts_with(bytes, kTiffBig)) return Format::Tiff;
  return std::nullopt;
}

std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  auto format = sniff(bytes);
  if (!format) return std::unexpected(std::string("unsupported image format"));
  switch (*format) {
    case Format::Png:
      return decode_png(bytes, max_pixels);
    case Format::Jpeg:
      return decode_jpeg(bytes, max_pixels);
    case Format::Tiff:
      return decode_tiff(bytes, max_pixels);
  }
  return std::unexpected(std::string("unsupported image format"));
}

}  // namespace jorvabel::image
