#include "assets/image_adapter.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

namespace jorvabel::assets {

namespace {

// Larger images count as undecodable: decoding them in full could run a pool
// thread out of memory.
constexpr std::uint64_t kMaxPixels = 40'000'000;
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

}  // namespace

std::optional<Image> decode_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > INT32_MAX) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  const int len = static_cast<int>(bytes.size());
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels) || w <= 0 || h <= 0 ||
      std::uint64_t(w) * std::uint64_t(h) > kMaxPixels) {
    return std::nullopt;
  }
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Image image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
              std::vector<std::uint8_t>(pixels, pixels + std::size_t(w) * std::size_t(h) * 4)};
  stbi_image_free(pixels);
  return image;
}

std::optional<Image> decode_file(const std::filesystem::path& path, ImageFormat format) {
  if (format == ImageFormat::Tiff) return std::nullopt;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_bytes(bytes);
}

std::optional<std::vector<std::uint8_t>> fit_and_encode(const Image& image, Size size) {
  std::vector<std::uint8_t> resized(std::size_t(size.width) * size.height * 4);
  if (!stbir_resize_uint8(image.rgba.data(), int(image.width), int(image.height), 0, resized.data(),
                          int(size.width), int(size.height), 0, 4)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> png;
  const auto append = [](void* context, void* data, int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + n);
  };
  if (!stbi_write_png_to_func(append, &png, int(size.width), int(size.height), 4, resized.data(),
                              int(size.width) * 4)) {
    return std::nullopt;
  }
  return png;
}

}  // namespace jorvabel::assets
