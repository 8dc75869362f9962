// The image decoders on any bytes, with a small pixel cap: a decoded image
// never passes the cap and its buffer is exactly width x height x 4 bytes;
// a small one encodes to PNG and decodes to the same pixels.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/check.h"
#include "image/codec.h"

using namespace jorvabel;

namespace {

// Small enough that no input makes the run slow; large enough for every seed.
constexpr std::uint64_t kCap = 1u << 20;
constexpr std::uint64_t kReencodeBelow = 1u << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = image::decode(std::span<const std::uint8_t>(data, size), kCap);
  if (!decoded) {
    FUZZ_CHECK(!decoded.error().empty());
    return 0;
  }
  const std::uint64_t pixels = std::uint64_t{decoded->width} * decoded->height;
  FUZZ_CHECK(pixels > 0 && pixels <= kCap);
  FUZZ_CHECK(decoded->rgba.size() == pixels * 4);
  if (pixels < kReencodeBelow) {
    auto png = image::encode_png(*decoded);
    FUZZ_CHECK(png.has_value());
    auto again = image::decode(*png, kCap);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->width == decoded->width && again->height == decoded->height);
    FUZZ_CHECK(again->rgba == decoded->rgba);
  }
  return 0;
}
