// Image decoding accepts PNG, JPEG and TIFF by their leading bytes only, and
// refuses images whose decoded size passes the pixel bound before taking
// the memory for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/images.h"
#include "image/codec.h"
#include "support/crypto.h"

namespace jorvabel::image {
namespace {

using tests::common::Bytes;

// Stream buffer iterators take every byte as it is, where istream_iterator would skip whitespace.
// A file that does not open records a failure here and gives empty data, so the caller's decode
// fails too and names the file.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::filesystem::path kImages = std::filesystem::path(JORVABEL_TEST_DATA) / "images";
// The test data folder lies two levels below the source root, hence the two parent steps. A
// trailing slash in JORVABEL_TEST_DATA would use up one of them.
const std::filesystem::path kSource = std::filesystem::path(JORVABEL_TEST_DATA).parent_path().parent_path();

// Every image the tests and the program decode, with the SHA-256 of the
// pixels the earlier decoder gave for it. PNG and TIFF decode exactly.
TEST(ImageCodecTest, LosslessFixturesDecodeToTheSamePixelsAsBefore) {
  struct Case {
    std::filesystem::path file;
    std::uint32_t w, h;
    const char* rgba_sha256;
  } cases[] = {
      {kImages / "pattern-7x3.png", 7, 3, "976b62f384c094e63b782cbf7d4761d5cf7d97e685575ecae9b0dc7d50d9f878"},
      {kImages / "pattern-33x17.png", 33, 17, "0453b427841e0415b9dec7b68707e89e371cd456dbc1101e4b4b1c7a179dde73"},
      {kImages / "rgb-4x3.png", 4, 3, "816c9d514d1ed8796962c0daa82a2c9824c6b8952d3b1ef3e81c68fee46090f0"},
      {kImages / "grey-5x4.tif", 5, 4, "b098502dc0b1b6ee4d5d62bcd34c46101d83e6a06b549c48e674ca6e934466fd"},
      {kSource / "src/assets/builtin_icons/chrome.png", 64, 64,
       "fdfa68720ad522fc52a64b4e321278dd965f1be2c9b24335e0fdbc9c76c4396f"},
      {kSource / "src/assets/builtin_icons/finder.png", 64, 64,
       "0413dd904ed53527b45897304d8f281ff590d464e393910336c18df0ddabc7c8"},
      {kSource / "src/assets/builtin_icons/preview.png", 64, 64,
       "3f1766831549e507322ce07c086826b3f28c8079dc0d623cdd01b4cd312568e3"},
      {kSource / "src/assets/builtin_icons/safari.png", 64, 64,
       "71df9ba98af9a72787f0a809cf964f563512bd375853f06e34dee4bffd8fe9f8"},
      {kSource / "frontend/static/app-icon.png", 256, 256,
       "600a6d87607570c05ebfcfb5e65a1ce343f2853b67784eac6ecd828f57eefd77"},
      {kSource / "frontend/static/app-icon-rounded.png", 128, 128,
       "71c47d2d1771c9c40e4f689bb2d3edc2d9e3a0f95213217f6f242e7795c62b01"},
  };
  for (const Case& c : cases) {
    auto img = decode(read_file(c.file));
    ASSERT_TRUE(img.has_value()) << c.file << ": " << img.error();
    EXPECT_EQ(img->width, c.w) << c.file;
    EXPECT_EQ(img->height, c.h) << c.file;
    // The hash covers the pixel bytes alone, so it cannot tell a 7x3 image from a 3x7 one with the
    // same bytes. That is why width and height are checked separately.
    EXPECT_EQ(support::crypto::sha256_hex(img->rgba), c.rgba_sha256) << c.file;
  }
}

// JPEG decoders may round differently (their inverse DCT, chroma upsampling
// and YCbCr conversion are all fixed-point approximations): libjpeg-turbo's
// pixels stay within 2 of the earlier decoder's in every channel.
TEST(ImageCodecTest, JpegFixturesDecodeWithinTheDecodersRounding) {
  for (const char* name : {"grey-16x9.jpg", "grey-8x6.jpg", "pattern-32x24.jpg"}) {
    auto img = decode(read_file(kImages / name));
    ASSERT_TRUE(img.has_value()) << name << ": " << img.error();
    // The reference is a raw dump of the pixels, named after the whole file name: "grey-8x6.jpg"
    // is compared with "grey-8x6.jpg.rgba".
    const Bytes before = read_file(kImages / (std::string(name) + ".rgba"));
    // Has to stop the test on a mismatch, because the loop below indexes both buffers by the
    // reference's size.
    ASSERT_EQ(img->rgba.size(), before.size()) << name;
    int worst = 0;
    // The bytes are promoted to int before the subtraction, so 3 - 5 gives -2 and counts as 2
    // instead of wrapping round to 254.
    for (std::size_t i = 0; i < before.size(); ++i) worst = std::max(worst, std::abs(img->rgba[i] - before[i]));
    EXPECT_LE(worst, 2) << name;
    // Puts the measured difference in the test report, so a drift from 0 to 2 can be seen while
    // the test still passes.
    RecordProperty(std::string("max_difference_") + name, worst);
  }
}

// Inputs that once reached memory errors or gigabyte reservations in the
// earlier decoder: each is refused as undecodable.
TEST(ImageCodecTest, HostileInputsAreUndecodable) {
  // Each reason is compared as a prefix, so further detail may follow it. The claimed 2147483632
  // bytes are 16 short of 2 GiB; the length is held against the bytes that remain in the file,
  // here 0.
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"undefined-huffman-table.jpg", "undecodable image: Huffman table 0x03 was not defined"},
      {"dht-4080-codes.jpg", "undecodable image: Bogus Huffman table definition"},
      {"idat-claims-2gib.png", "undecodable image: PNG chunk IDAT declares 2147483632 bytes, 0 remain"},
      {"zero-length-idat.png", "undecodable image: Not enough image data"},
  };
  for (const Case& c : cases) {
    auto img = decode(read_file(kImages / "hostile" / c.name));
    ASSERT_FALSE(img.has_value()) << c.name;
    EXPECT_TRUE(img.error().starts_with(c.reason)) << c.name << ": " << img.error();
  }
}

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
    // Pixels come out as four bytes each whatever the format, so 7x3 gives 84 bytes. Starting from
    // size_t keeps the product out of 32-bit arithmetic.
    EXPECT_EQ(img->rgba.size(), std::size_t{c.w} * c.h * 4) << c.name;
  }
}

TEST(ImageCodecTest, PngRoundTripKeepsEveryPixel) {
  auto original = tests::common::pattern_image(33, 17);
  auto png = encode_png(original);
  ASSERT_TRUE(png.has_value());
  auto back = decode(*png);
  ASSERT_TRUE(back.has_value());
  // PNG is lossless, so the bytes must be equal, with no tolerance as for JPEG.
  EXPECT_EQ(back->rgba, original.rgba);
}

TEST(ImageCodecTest, RefusesOtherFormatsAndBrokenData) {
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  const Bytes bmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
  Bytes truncated_png = tests::common::png_of(8, 8);
  // The PNG signature (8 bytes) and the IHDR chunk (25 bytes) end at byte 33, so 40 bytes keep a
  // complete header but cut the next chunk short.
  truncated_png.resize(40);
  // The JPEG and TIFF entries begin with the right marks and then break off: accepted leading
  // bytes do not make an image decodable.
  const Bytes cases[] = {{}, gif, bmp, {0xFF, 0xD8, 0xFF, 0x00}, truncated_png, {'I', 'I', 0x2A, 0x00, 9, 9}};
  for (const Bytes& data : cases) EXPECT_FALSE(decode(data).has_value()) << data.size();
}

// A 60-byte header claiming 10^10 pixels must be refused from the header:
// decoding it would take 40 GB.
TEST(ImageCodecTest, HeadersClaimingGigapixelsAreUndecodable) {
  auto png = decode(tests::common::png_header_claiming(100'000, 100'000));
  ASSERT_FALSE(png.has_value());
  // The message is checked as well, because damaged data would also give an error. This text shows
  // that the size was the reason.
  EXPECT_NE(png.error().find("exceeds the decoding limit"), std::string::npos) << png.error();
  auto tiff = decode(tests::common::tiff_of(2, 2, 100'000, 100'000));
  ASSERT_FALSE(tiff.has_value());
  EXPECT_NE(tiff.error().find("exceeds the decoding limit"), std::string::npos) << tiff.error();
}

TEST(ImageCodecTest, PixelBoundIsInclusive) {
  // 10 x 10 is 100 pixels. The bound counts pixels, not the 400 bytes they decode to.
  auto png = tests::common::png_of(10, 10);
  EXPECT_TRUE(decode(png, 100).has_value());
  EXPECT_FALSE(decode(png, 99).has_value());
}

TEST(ImageCodecTest, EncodingRefusesInconsistentImages) {
  EXPECT_FALSE(encode_png(Image{}).has_value());
  // A 2x2 image needs 16 bytes and this one has 15. An encoder that went by width and height alone
  // would read past the end of the buffer.
  EXPECT_FALSE(encode_png(Image{2, 2, std::vector<std::uint8_t>(15)}).has_value());
}

}  // namespace
}  // namespace jorvabel::image
