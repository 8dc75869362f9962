// PNG and JPEG go through stb_image (Debian's shared build), TIFF through
// libtiff, PNG encoding through stb_image_write. The leading bytes pick the
// decoder, so a decoder never sees a format we do not accept, and each
// decoder is asked for the image size before it is asked for pixels.
#include "image/codec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <fmt/format.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <tiffio.h>

namespace jorvabel::image {
namespace {

constexpr std::uint8_t kPngMagic[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegMagic[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t kTiffLittle[] = {'I', 'I', 0x2A, 0x00};
constexpr std::uint8_t kTiffBig[] = {'M', 'M', 0x00, 0x2A};

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// stb's reason for its last failure on this thread ("unknown" without one).
const char* stb_reason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "unknown";
}

std::string too_large(std::uint64_t width, std::uint64_t height) {
  return fmt::format("image of {} x {} pixels exceeds the decoding limit", width, height);
}

std::expected<Image, std::string> decode_stb(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(std::string("image data too large"));
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0;
  int h = 0;
  int channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
    return std::unexpected(fmt::format("undecodable image: {}", stb_reason()));
  }
  if (w <= 0 || h <= 0) return std::unexpected(std::string("undecodable image: empty"));
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > max_pixels) {
    return std::unexpected(too_large(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)));
  }
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4), &stbi_image_free);
  if (!pixels) return std::unexpected(fmt::format("undecodable image: {}", stb_reason()));
  Image image;
  image.width = static_cast<std::uint32_t>(w);
  image.height = static_cast<std::uint32_t>(h);
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  image.rgba.assign(pixels.get(), pixels.get() + size);
  return image;
}

// libtiff reads from memory through these callbacks.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  toff_t offset = 0;
  std::string error;  // the first error libtiff reported
};

tmsize_t tiff_read(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size < 0 || f->offset >= f->bytes.size()) return 0;
  const auto n = std::min<toff_t>(static_cast<toff_t>(size), f->bytes.size() - f->offset);
  std::memcpy(buf, f->bytes.data() + f->offset, n);
  f->offset += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_CUR ? f->offset : whence == SEEK_END ? f->bytes.size() : 0;
  f->offset = base + off;
  return f->offset;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

int tiff_error(TIFF*, void* user, const char* module, const char* fmt_text, va_list ap) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f->error.empty()) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, fmt_text, ap);
    f->error = module ? fmt::format("{}: {}", module, buffer) : std::string(buffer);
  }
  return 1;  // handled: libtiff prints nothing
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::expected<Image, std::string> decode_tiff(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  MemoryFile file{bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                           &TIFFOpenOptionsFree);
  if (!options) return std::unexpected(std::string("undecodable image: out of memory"));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &tiff_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &tiff_warning, &file);
  // No single allocation beyond the pixel bound: strips and tiles of a
  // crafted file cannot claim more than the image itself may.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(max_pixels * 4 + 1024 * 1024));
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tif(
      TIFFClientOpenExt("memory", "rm", &file, &tiff_read, &tiff_write, &tiff_seek, &tiff_close, &tiff_size,
                        &tiff_map, &tiff_unmap, options.get()),
      &TIFFClose);
  auto failure = [&file]() {
    return std::unexpected(fmt::format("undecodable image: {}", file.error.empty() ? "bad TIFF data" : file.error));
  };
  if (!tif) return failure();
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) || w == 0 ||
      h == 0) {
    return failure();
  }
  if (static_cast<std::uint64_t>(w) * h > max_pixels) return std::unexpected(too_large(w, h));
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) return failure();
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.resize(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    image.rgba[i * 4 + 0] = static_cast<std::uint8_t>(TIFFGetR(p));
    image.rgba[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(p));
    image.rgba[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(p));
    image.rgba[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(p));
  }
  return image;
}

void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

std::optional<Format> sniff(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, kPngMagic)) return Format::Png;
  if (starts_with(bytes, kJpegMagic)) return Format::Jpeg;
  if (starts_with(bytes, kTiffLittle) || starts_with(bytes, kTiffBig)) return Format::Tiff;
  return std::nullopt;
}

std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  auto format = sniff(bytes);
  if (!format) return std::unexpected(std::string("unsupported image format"));
  if (*format == Format::Tiff) return decode_tiff(bytes, max_pixels);
  if (*format == Format::Png && bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
    // Read the claimed size here: stb refuses some oversized headers only as
    // an "unknown image type", which says nothing of why.
    auto be32 = [&](std::size_t at) {
      return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
             std::uint32_t{bytes[at + 3]};
    };
    if (std::uint64_t{be32(16)} * be32(20) > max_pixels) return std::unexpected(too_large(be32(16), be32(20)));
  }
  return decode_stb(bytes, max_pixels);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image) {
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0 || image.rgba.size() != pixels * 4) {
    return std::unexpected(std::string("cannot encode an empty or inconsistent image as PNG"));
  }
  if (image.width > static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4) ||
      image.height > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(std::string("image too large to encode as PNG"));
  }
  std::vector<std::uint8_t> out;
  const int w = static_cast<int>(image.width);
  if (!stbi_write_png_to_func(&append_bytes, &out, w, static_cast<int>(image.height), 4, image.rgba.data(), w * 4)) {
    return std::unexpected(std::string("PNG encoding failed"));
  }
  return out;
}

}  // namespace jorvabel::image
