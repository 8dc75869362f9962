#include "assets/image_adapter.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <stb_image_resize.h>

namespace jorvabel::assets {

namespace {

// Far above any image within the pixel cap that a camera or screen makes;
// the read stops there instead of filling memory with a huge file.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

}  // namespace

std::optional<image::Image> decode_bytes(std::span<const std::uint8_t> bytes) {
  auto decoded = image::decode(bytes);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

std::optional<image::Image> decode_file(const std::filesystem::path& path, image::Format format) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || image::sniff(bytes) != format) return std::nullopt;
  return decode_bytes(bytes);
}

std::optional<std::vector<std::uint8_t>> fit_and_encode(const image::Image& source, Size size) {
  image::Image fitted{size.width, size.height, std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4)};
  if (!stbir_resize_uint8(source.rgba.data(), int(source.width), int(source.height), 0, fitted.rgba.data(),
                          int(size.width), int(size.height), 0, 4)) {
    return std::nullopt;
  }
  auto png = image::encode_png(fitted);
  if (!png) return std::nullopt;
  return std::move(*png);
}

}  // namespace jorvabel::assets
