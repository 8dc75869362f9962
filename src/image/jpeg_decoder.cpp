// JPEG through libjpeg-turbo: the header is read first and its size checked
// against the pixel cap, then the data is read again into a buffer of the
// checked size. libjpeg leaves its frames by longjmp on an error, so the two
// functions that call it hold nothing with a destructor.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include <fmt/format.h>

#include "image/decoders.h"

namespace jorvabel::image {
namespace {

// A progressive file may hold any number of scans, each a pass over the
// whole image; real ones have about ten.
constexpr int kMaxScans = 256;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr, int) {}  // warnings (corrupt data the decoder recovers from) are dropped

void on_progress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool cmyk = false;
};

bool start(jpeg_decompress_struct& cinfo, ErrorManager& errors, jpeg_progress_mgr& progress,
           std::span<const std::uint8_t> bytes) {
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &on_error;
  errors.base.emit_message = &on_message;
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = &on_progress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  return jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
}

bool read_header(std::span<const std::uint8_t> bytes, Header& header, ErrorManager& errors) {
  jpeg_decompress_struct cinfo{};
  jpeg_progress_mgr progress{};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!start(cinfo, errors, progress, bytes)) {
    std::snprintf(errors.message, sizeof errors.message, "no image");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  header.width = cinfo.image_width;
  header.height = cinfo.image_height;
  header.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Decodes into `rgba` (width * height * 4 bytes, as the header said). A
// CMYK file (stored inverted, as Adobe writes it) is read into `row` (width
// * 4 bytes) and each pixel made R = C·K/255, and so on.
bool read_pixels(std::span<const std::uint8_t> bytes, const Header& header, std::uint8_t* rgba, std::uint8_t* row,
                 ErrorManager& errors) {
  jpeg_decompress_struct cinfo{};
  jpeg_progress_mgr progress{};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!start(cinfo, errors, progress, bytes)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = header.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != header.width || cinfo.output_height != header.height || cinfo.output_components != 4) {
    std::snprintf(errors.message, sizeof errors.message, "unexpected output layout");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const std::size_t stride = std::size_t{header.width} * 4;
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* out = rgba + std::size_t{cinfo.output_scanline} * stride;
    JSAMPROW target = header.cmyk ? row : out;
    if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) break;
    if (header.cmyk) {
      for (std::size_t x = 0; x < stride; x += 4) {
        const unsigned k = row[x + 3];
        for (std::size_t c = 0; c < 3; ++c) {
          const unsigned t = row[x + c] * k + 128;
          out[x + c] = static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
        }
        out[x + 3] = 0xFF;
      }
    }
  }
  // A file that ends early leaves its missing rows grey (libjpeg fills
  // them); the rest of the file is not read.
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::expected<Image, std::string> decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  ErrorManager errors{};
  Header header;
  if (!read_header(bytes, header, errors)) return std::unexpected(fmt::format("undecodable image: {}", errors.message));
  if (std::uint64_t{header.width} * header.height > max_pixels) {
    return std::unexpected(too_large(header.width, header.height));
  }
  Image image{header.width, header.height, std::vector<std::uint8_t>(std::size_t{header.width} * header.height * 4)};
  std::vector<std::uint8_t> row(header.cmyk ? std::size_t{header.width} * 4 : 0);
  if (!read_pixels(bytes, header, image.rgba.data(), row.data(), errors)) {
    return std::unexpected(fmt::format("undecodable image: {}", errors.message));
  }
  return image;
}

}  // namespace jorvabel::image
