/*
 * Checks the helpers that count, trim, split and cut UTF-8 text by Unicode scalar instead of by
 * byte. Malformed input is part of the contract: invalid bytes are counted and kept, and they do
 * not act as white space. The tests first pin which code points are white space, then use that set
 * at the ends of a text and between its pieces.
 */
#include "support/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace jorvabel::support::unicode {
namespace {

// A malformed sequence counts one for each of its bytes, even if it looks like a complete
// character: the overlong NUL is 2 and the surrogate 3. The last case gives its length explicitly,
// because a plain literal would end at the embedded NUL.
TEST(Unicode, CountsScalarsNotBytes) {
  struct Case {
    std::string text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"caf\xC3\xA9", 4},                    // é: two bytes
      {"\xE6\x97\xA5\xE6\x9C\xAC", 2},       // two CJK characters
      {"\xF0\x9F\x98\x80!", 2},              // emoji: four bytes
      {"\xFF", 1},                            // invalid byte
      {"\xE2\x82", 2},                        // truncated sequence: one per byte
      {"\xC0\x80", 2},                        // overlong NUL
      {"\xED\xA0\x80", 3},                    // UTF-16 surrogate
      {"\xF4\x90\x80\x80", 4},                // above U+10FFFF
      {std::string("a\0b", 3), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(scalar_count(c.text), c.count) << c.text;
}

TEST(Unicode, WhiteSpaceIsExactlyTheTwentyFiveCodePoints) {
  std::size_t count = 0;
  // Walks the whole code space, so an extra code point anywhere shows up as a wrong total.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += is_white_space(c) ? 1 : 0;
  EXPECT_EQ(count, 25u);
  // Sixteen are listed. U+2000 and U+200A are the ends of a run whose nine inner members make up
  // the 25.
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A',
                     U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // Look-alikes that are not White_Space.
  for (char32_t c : {U'\u180E', U'\u200B', U'\u2060', U'\uFEFF', U'\u001C'}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
}

// White space between words stays, and a text of nothing else trims to empty.
TEST(Unicode, TrimsWhiteSpaceOnBothEnds) {
  struct Case {
    std::string text, trimmed;
  } cases[] = {
      {"", ""},
      {"  \t\n", ""},
      {"abc", "abc"},
      {" a b ", "a b"},
      {"\xE3\x80\x80\xC2\xA0h\xC3\xA9llo\xE2\x80\xA8\n", "h\xC3\xA9llo"},  // ideographic space, NBSP, LS
      {"\xC2\x85x\xE2\x80\xAF", "x"},                                       // NEL, narrow NBSP
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},           // zero-width space stays
      {" \xFF ", "\xFF"},                                                   // invalid byte is not space
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

// A run of mixed separators makes one cut, and runs at either end yield no empty piece.
TEST(Unicode, SplitsAtRunsOfWhiteSpace) {
  struct Case {
    std::string text;
    std::vector<std::string_view> pieces;
  } cases[] = {
      {"", {}},
      {" \t\n", {}},
      {"one", {"one"}},
      {"  one \t two  ", {"one", "two"}},
      {"a\xE3\x80\x80" "b\xC2\xA0\xC2\x85" "c", {"a", "b", "c"}},  // ideographic space, NBSP, NEL
      {"\xE2\x80\x8Bx", {"\xE2\x80\x8Bx"}},                         // zero-width space joins
      {"a \xFF b\xE3\x80", {"a", "\xFF", "b\xE3\x80"}},               // invalid bytes are pieces
  };
  for (const auto& c : cases) EXPECT_EQ(split_white_space(c.text), c.pieces) << c.text;
}

// The limit counts scalars, so a cut cannot fall inside a sequence: three scalars here are 1 + 2 +
// 4 = 7 bytes. A limit beyond the end returns the whole text.
TEST(Unicode, TakesWholeScalars) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";
  EXPECT_EQ(take_scalars(text, 0), "");
  EXPECT_EQ(take_scalars(text, 2), "a\xC3\xA9");
  EXPECT_EQ(take_scalars(text, 3), "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(take_scalars(text, 10), text);
}

}  // namespace
}  // namespace jorvabel::support::unicode
