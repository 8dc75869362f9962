/*
 * Checks SHA-256 digests and the Base64 codec against standard vectors, comparing exact text.
 * One-shot hashing and the incremental hasher must agree on the same input, and Base64 is run in
 * both directions before its refusals are tested.
 */
#include "support/crypto.h"

#include <gtest/gtest.h>

namespace jorvabel::support::crypto {
namespace {

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Sha256, KnownVectors) {
  struct Case {
    std::string input;
    std::string hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    EXPECT_EQ(sha256_hex(bytes(c.input)), c.hex);
    // The same digest when fed in uneven pieces.
    Sha256 h;
    std::string_view rest = c.input;
    // Pieces grow 1, 4, 13, 40, 121 and so on, so early cuts fall inside 64-byte blocks; the
    // 56-byte vector arrives as 1, 4, 13 and 38. Empty input skips the loop and finishes without
    // an update.
    for (std::size_t piece = 1; !rest.empty(); piece = piece * 3 + 1) {
      const auto n = std::min(piece, rest.size());
      h.update(rest.substr(0, n));
      rest.remove_prefix(n);
    }
    EXPECT_EQ(h.finish_hex(), c.hex);
  }
}

// Finishing must drop the input hashed so far: the second digest is that of empty input, not of
// abc.
TEST(Sha256, StartsOverAfterFinish) {
  Sha256 h;
  h.update(std::string_view("abc"));
  (void)h.finish();
  EXPECT_EQ(h.finish_hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Base64, RoundTripsTheStandardVectors) {
  struct Case {
    std::string plain, encoded;
  } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xbf\x00", 4), "+/+/AA=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(base64_encode(bytes(c.plain)), c.encoded);
    auto decoded = base64_decode(c.encoded);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, bytes(c.plain));
  }
}

TEST(Base64, RefusesAnythingButPaddedStandardText) {
  // Zh== differs from Zg== in unused trailing bits, which must be zero, and -_8= uses the URL-safe
  // alphabet. Whitespace is not skipped either.
  for (std::string_view text : {"Zg", "Zm8", "Zm9v!", "Zm9v\n", " Zm9v", "Zm=v", "Zh==", "Zg===", "-_8=", "Z", "===="}) {
    SCOPED_TRACE(text);
    auto decoded = base64_decode(text);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), "invalid Base64 text");
  }
}

}  // namespace
}  // namespace jorvabel::support::crypto
