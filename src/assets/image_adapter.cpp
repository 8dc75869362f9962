#include "assets/image_adapter.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "image/resize.h"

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
  if (size.width == 0 || size.height == 0 || source.width == 0 || source.height == 0) return std::nullopt;
  const image::Image fitted = image::resize(source, size.width, size.height);
  auto png = image::encode_png(fitted);
  if (!png) return std::nullopt;
  return std::move(*png);
}

}  // namespace jorvabel::assets
