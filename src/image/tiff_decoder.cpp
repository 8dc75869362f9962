// TIFF through libtiff, reading from memory. No single allocation may pass
// the pixel bound, so strips and tiles of a crafted file cannot claim more
// than the image itself may.
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "image/decoders.h"

namespace jorvabel::image {
namespace {

// libtiff reads from memory through these callbacks.
struct MemoryFile {
  // Borrowed, not copied: the caller's bytes must outlive the open TIFF handle.
  std::span<const std::uint8_t> bytes;
  toff_t offset = 0;
  std::string error;  // the first error libtiff reported
};

tmsize_t tiff_read(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  // A seek may leave the offset past the end, so this test must come before the subtraction below,
  // which is unsigned and would wrap.
  if (size < 0 || f->offset >= f->bytes.size()) return 0;
  // A read crossing the end is cut short: with 100 bytes, offset 90 and size 20, it copies 10 and
  // returns 10.
  const auto n = std::min<toff_t>(static_cast<toff_t>(size), f->bytes.size() - f->offset);
  std::memcpy(buf, f->bytes.data() + f->offset, n);
  f->offset += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }
// toff_t is unsigned, so a negative distance arrives wrapped and the addition wraps it back: base
// 100 plus -8 gives 92. The result is not limited to the data; tiff_read answers 0 beyond it.
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_CUR ? f->offset : whence == SEEK_END ? f->bytes.size() : 0;
  f->offset = base + off;
  return f->offset;
}
// Nothing to release, as the bytes belong to the caller.
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
// 0 tells libtiff there is no mapping, so data comes through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

int tiff_error(TIFF*, void* user, const char* module, const char* fmt_text, va_list ap) {
  auto* f = static_cast<MemoryFile*>(user);
  // Later errors tend to be consequences of the first, so only that one is kept; its formatted
  // text is cut at 511 characters.
  if (f->error.empty()) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, fmt_text, ap);
    f->error = module ? fmt::format("{}: {}", module, buffer) : std::string(buffer);
  }
  return 1;  // handled: libtiff prints nothing
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

std::expected<Image, std::string> decode_tiff(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  // Declared before `tif` so that it is destroyed after it: TIFFClose still uses the callbacks,
  // which point here.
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
  // Captures `file` by reference to see the error as it stands when called. The fallback text
  // serves failures libtiff did not report, such as a width of 0.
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
  // Widened to 64 bits so the product cannot wrap, and checked before the raster is allocated.
  if (static_cast<std::uint64_t>(w) * h > max_pixels) return std::unexpected(too_large(w, h));
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
  // Top-left orientation puts the first row first, as Image needs; libtiff's plain RGBA call
  // starts at the bottom. The final 0 lets libtiff carry on past read errors instead of stopping
  // at the first.
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) return failure();
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.resize(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    // Each raster value packs the channels with red in the low byte, and the macros shift them out
    // whatever the host's byte order: 0xFF0000C8 becomes 200, 0, 0, 255.
    const std::uint32_t p = raster[i];
    image.rgba[i * 4 + 0] = static_cast<std::uint8_t>(TIFFGetR(p));
    image.rgba[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(p));
    image.rgba[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(p));
    image.rgba[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(p));
  }
  return image;
}

}  // namespace jorvabel::image
