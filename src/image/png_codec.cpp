// PNG through libpng. Before libpng sees the data, every chunk's declared
// length is checked against the bytes that remain, and the IHDR's size
// against the pixel cap: a short file cannot make us (or libpng) reserve
// memory for data it does not hold.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "image/decoders.h"

namespace jorvabel::image {
namespace {

// Ancillary chunks (text, colour profiles) libpng may hold at once.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         std::uint32_t{bytes[at + 3]};
}

struct Size {
  std::uint32_t width, height;
};

// Walks the chunks from the signature to IEND (or the end of the data):
// the first must be a 13-byte IHDR, and no chunk may declare more bytes
// than remain. Answers the IHDR's size.
std::expected<Size, std::string> check_chunks(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;
  Size size{0, 0};
  for (bool first = true; at < bytes.size(); first = false) {
    if (bytes.size() - at < 8) return std::unexpected(std::string("undecodable image: truncated PNG chunk"));
    const std::uint32_t length = be32(bytes, at);
    std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    for (char& c : type) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c = '?';  // names are letters; shown as text
    }
    const std::size_t remain = bytes.size() - at - 8;
    if (length > 0x7FFFFFFFu || std::size_t{length} + 4 > remain) {
      return std::unexpected(fmt::format("undecodable image: PNG chunk {} declares {} bytes, {} remain", type,
                                         length, remain < 4 ? 0 : remain - 4));
    }
    if (first) {
      if (type != "IHDR" || length != 13) return std::unexpected(std::string("undecodable image: PNG without IHDR"));
      size = {be32(bytes, at + 8), be32(bytes, at + 12)};
    }
    if (type == "IEND") break;
    at += 12 + std::size_t{length};
  }
  if (size.width == 0 || size.height == 0) return std::unexpected(std::string("undecodable image: empty"));
  return size;
}

// Where libpng reads from and where its error text goes.
struct Source {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  char message[256];
};

void read_source(png_structp png, png_bytep out, std::size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->size - source->at < count) png_error(png, "PNG data ends early");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", text);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Decodes into `rows` (height pointers to width * 4 bytes). libpng leaves
// this frame by longjmp on an error, so nothing in it has a destructor.
bool read_rgba(Source& source, Size size, png_bytepp rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, &on_error, &on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, &read_source);
  png_set_user_limits(png, size.width, size.height);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  const int colour = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Eight bits per channel, RGBA: palettes and small greys expanded, a
  // transparent colour made alpha, 16 bits cut to their high byte, no
  // gamma applied.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_image_width(png, info) != size.width || png_get_image_height(png, info) != size.height ||
      png_get_rowbytes(png, info) != std::size_t{size.width} * 4) {
    png_error(png, "unexpected PNG layout");
  }
  png_read_image(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct Sink {
  std::vector<std::uint8_t>* out;
  char message[256];
};

void write_sink(png_structp png, png_bytep data, std::size_t count) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + count);
}

void flush_sink(png_structp) {}

[[noreturn]] void on_write_error(png_structp png, png_const_charp text) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", text);
  png_longjmp(png, 1);
}

// As read_rgba, for writing.
bool write_rgba(Sink& sink, std::uint32_t width, std::uint32_t height, png_bytepp rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, &on_write_error, &on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, &write_sink, &flush_sink);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  auto size = check_chunks(bytes);
  if (!size) return std::unexpected(size.error());
  if (std::uint64_t{size->width} * size->height > max_pixels) return std::unexpected(too_large(size->width, size->height));
  Image image{size->width, size->height, std::vector<std::uint8_t>(std::size_t{size->width} * size->height * 4)};
  std::vector<png_bytep> rows(size->height);
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = image.rgba.data() + y * std::size_t{size->width} * 4;
  Source source{bytes.data(), bytes.size(), 0, "out of memory"};
  if (!read_rgba(source, *size, rows.data())) return std::unexpected(fmt::format("undecodable image: {}", source.message));
  return image;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image) {
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0 || image.rgba.size() != pixels * 4) {
    return std::unexpected(std::string("cannot encode an empty or inconsistent image as PNG"));
  }
  if (image.width > PNG_UINT_31_MAX / 4 || image.height > PNG_UINT_31_MAX) {
    return std::unexpected(std::string("image too large to encode as PNG"));
  }
  std::vector<png_bytep> rows(image.height);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(image.rgba.data() + y * std::size_t{image.width} * 4);  // libpng only reads them
  }
  std::vector<std::uint8_t> out;
  Sink sink{&out, "out of memory"};
  if (!write_rgba(sink, image.width, image.height, rows.data())) {
    return std::unexpected(fmt::format("PNG encoding failed: {}", sink.message));
  }
  return out;
}

}  // namespace jorvabel::image
