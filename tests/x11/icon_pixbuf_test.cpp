// The status item's icon as StatusNotifierItem hosts read it: ARGB32 words
// in network byte order, whatever the pixbuf's channels and row padding.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/linux/icon_pixbuf.h"

namespace jorvabel::platform::linux_desktop {
namespace {

struct Case {
  const char* name;
  bool alpha;
  int width;
  int height;
  std::vector<std::uint8_t> pixels;    // RGB or RGBA, rows packed
  std::vector<std::uint8_t> expected;  // ARGB per pixel
};

GdkPixbuf* pixbuf_of(const Case& c) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, c.alpha, 8, c.width, c.height);
  const int channels = c.alpha ? 4 : 3;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* out = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < c.height; ++y) {
    for (int i = 0; i < c.width * channels; ++i) {
      out[y * stride + i] = c.pixels[std::size_t(y * c.width * channels + i)];
    }
  }
  return pixbuf;
}

TEST(IconPixbufTest, PixelsBecomeArgbInNetworkOrder) {
  const std::vector<Case> cases = {
      {"alpha kept first", true, 2, 1, {10, 20, 30, 40, 50, 60, 70, 80}, {40, 10, 20, 30, 80, 50, 60, 70}},
      {"no alpha is opaque", false, 1, 1, {1, 2, 3}, {255, 1, 2, 3}},
      // Three RGB pixels make 9 bytes a row, padded to 12: the padding is no pixel.
      {"padded rows", false, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19},
       {255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 11, 12, 13, 255, 14, 15, 16, 255, 17, 18, 19}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GdkPixbuf* pixbuf = pixbuf_of(c);
    EXPECT_EQ(argb32_network_order(pixbuf), c.expected);
    g_object_unref(pixbuf);
  }
}

TEST(IconPixbufTest, DecodesPngAndRefusesOtherBytes) {
  // A 1x1 opaque red PNG.
  const std::vector<std::uint8_t> png = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
      0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9,
      0xfe, 0x92, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  auto decoded = decode_png(png);
  ASSERT_TRUE(decoded) << decoded.error().text();
  EXPECT_EQ(argb32_network_order(*decoded), (std::vector<std::uint8_t>{255, 255, 0, 0}));
  g_object_unref(*decoded);
  EXPECT_FALSE(decode_png({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
}

}  // namespace
}  // namespace jorvabel::platform::linux_desktop
