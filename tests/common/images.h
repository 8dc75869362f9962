// Small image files made in memory for tests: real PNG, JPEG and TIFF data,
// and headers that claim sizes no test could afford to decode.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "image/codec.h"

namespace jorvabel::tests::common {

using Bytes = std::vector<std::uint8_t>;

// A w × h RGBA image, each pixel a colour made from its position.
inline image::Image pattern_image(std::uint32_t w, std::uint32_t h) {
  image::Image img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    img.rgba[i * 4 + 0] = static_cast<std::uint8_t>(i % w);
    img.rgba[i * 4 + 1] = static_cast<std::uint8_t>(i / w);
    img.rgba[i * 4 + 2] = 0x80;
    img.rgba[i * 4 + 3] = 0xFF;
  }
  return img;
}

inline Bytes png_of(std::uint32_t w, std::uint32_t h) { return image::encode_png(pattern_image(w, h)).value(); }

// A w × h JPEG (quality 90), all one grey.
inline Bytes jpeg_of(int w, int h) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);  // a test fixture: libjpeg's own handler ends the test on failure
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3, 0x40);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

namespace detail {
inline void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, static_cast<std::uint16_t>(v));
  put16(b, static_cast<std::uint16_t>(v >> 16));
}
inline void put32be(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
inline std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
inline void png_chunk(Bytes& out, const char* type, const Bytes& data) {
  put32be(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32be(out, crc32(body.data(), body.size()));
}
}  // namespace detail

// An uncompressed little-endian RGB TIFF of w × h pixels (all grey), or,
// with `claimed_*` set, one whose header claims that size but holds the
// pixels of w × h only.
inline Bytes tiff_of(std::uint32_t w, std::uint32_t h, std::uint32_t claimed_w = 0, std::uint32_t claimed_h = 0) {
  using detail::put16;
  using detail::put32;
  const std::uint32_t pixels_bytes = w * h * 3;
  const std::uint32_t bits_offset = 8;                    // three SHORTs of 8
  const std::uint32_t data_offset = 16;
  const std::uint32_t ifd_offset = data_offset + pixels_bytes;
  Bytes b = {'I', 'I', 0x2A, 0x00};
  put32(b, ifd_offset);
  put16(b, 8), put16(b, 8), put16(b, 8), put16(b, 0);  // bits per sample, padded
  b.resize(data_offset, 0);
  b.insert(b.end(), pixels_bytes, 0x80);
  auto entry = [&b](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    put16(b, tag), put16(b, type), put32(b, count), put32(b, value);
  };
  const std::uint32_t cw = claimed_w ? claimed_w : w;
  const std::uint32_t ch = claimed_h ? claimed_h : h;
  put16(b, 9);
  entry(256, 4, 1, cw);            // ImageWidth
  entry(257, 4, 1, ch);            // ImageLength
  entry(258, 3, 3, bits_offset);   // BitsPerSample
  entry(259, 3, 1, 1);             // Compression: none
  entry(262, 3, 1, 2);             // Photometric: RGB
  entry(273, 4, 1, data_offset);   // StripOffsets
  entry(277, 3, 1, 3);             // SamplesPerPixel
  entry(278, 4, 1, ch);            // RowsPerStrip
  entry(279, 4, 1, pixels_bytes);  // StripByteCounts
  put32(b, 0);
  return b;
}

// A PNG whose IHDR claims w × h RGBA pixels, followed by a tiny IDAT.
inline Bytes png_header_claiming(std::uint32_t w, std::uint32_t h) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  detail::put32be(ihdr, w);
  detail::put32be(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  detail::png_chunk(out, "IHDR", ihdr);
  detail::png_chunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  detail::png_chunk(out, "IEND", {});
  return out;
}

}  // namespace jorvabel::tests::common
