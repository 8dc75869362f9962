// Image decoding accepts PNG, JPEG and TIFF by their leading bytes only, and
// refuses images whose decoded size passes the pixel bound before taking
// the memory for them.
#include <gtest/gtest.h>

#include "common/images.h"
#include "image/codec.h"

namespace jorvabel::image {
namespace {

using tests::common::Bytes;

TEST(ImageCodecTest, DecodesEachAcceptedFormatWithItsSize) {
  struct Case {
    const char* name;
    Bytes data;
    std::uint32_t w, h;
  };
  const Case cases[] = {
      {"png", tests::common::png_of(7, 3), 7, 3},
      {"jpeg", tests::common::jpeg_of(16, 9), 16, 9},
      {"tiff", tests::common::tiff_of(5, 4), 5, 4},
  };
  for (const Case& c : cases) {
    auto img = decode(c.data);
    ASSERT_TRUE(img.has_value()) << c.name << ": " << img.error();
    EXPECT_EQ(img->width, c.w) << c.name;
    EXPECT_EQ(img->height, c.h) << c.name;
    EXPECT_EQ(img->rgba.size(), std::size_t{c.w} * c.h * 4) << c.name;
  }
}

TEST(ImageCodecTest, PngRoundTripKeepsEveryPixel) {
  auto original = tests::common::pattern_image(33, 17);
  auto png = encode_png(original);
  ASSERT_TRUE(png.has_value());
  auto back = decode(*png);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->rgba, original.rgba);
}

TEST(ImageCodecTest, RefusesOtherFormatsAndBrokenData) {
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  const Bytes bmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
  Bytes truncated_png = tests::common::png_of(8, 8);
  truncated_png.resize(40);
  const Bytes cases[] = {{}, gif, bmp, {0xFF, 0xD8, 0xFF, 0x00}, truncated_png, {'I', 'I', 0x2A, 0x00, 9, 9}};
  for (const Bytes& data : cases) EXPECT_FALSE(decode(data).has_value()) << data.size();
}

// A 60-byte header claiming 10^10 pixels must be refused from the header:
// decoding it would take 40 GB.
TEST(ImageCodecTest, HeadersClaimingGigapixelsAreUndecodable) {
  auto png = decode(tests::common::png_header_claiming(100'000, 100'000));
  ASSERT_FALSE(png.has_value());
  EXPECT_NE(png.error().find("exceeds the decoding limit"), std::string::npos) << png.error();
  auto tiff = decode(tests::common::tiff_of(2, 2, 100'000, 100'000));
  ASSERT_FALSE(tiff.has_value());
  EXPECT_NE(tiff.error().find("exceeds the decoding limit"), std::string::npos) << tiff.error();
}

TEST(ImageCodecTest, PixelBoundIsInclusive) {
  auto png = tests::common::png_of(10, 10);
  EXPECT_TRUE(decode(png, 100).has_value());
  EXPECT_FALSE(decode(png, 99).has_value());
}

TEST(ImageCodecTest, EncodingRefusesInconsistentImages) {
  EXPECT_FALSE(encode_png(Image{}).has_value());
  EXPECT_FALSE(encode_png(Image{2, 2, std::vector<std::uint8_t>(15)}).has_value());
}

}  // namespace
}  // namespace jorvabel::image
