// The few Unicode facts the back end needs: scalar counts and White_Space.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jorvabel::support::unicode {

// Number of Unicode scalar values in UTF-8 text. Invalid sequences count one
// per byte, so the count is never below the number of valid scalars.
std::size_t scalar_count(std::string_view utf8);

// The Unicode White_Space property (25 code points).
bool is_white_space(char32_t c);

// The text without leading and trailing White_Space.
std::string_view trim_white_space(std::string_view utf8);

// The pieces of the text between runs of White_Space, in order; never an
// empty piece. An invalid byte is never white space, so bad input can
// neither join nor hide pieces.
std::vector<std::string_view> split_white_space(std::string_view utf8);

// The first `n` scalar values of the text (the whole text when shorter).
std::string_view take_scalars(std::string_view utf8, std::size_t n);

// Appends the UTF-8 form of `c` (which must be a Unicode scalar value).
void append_utf8(std::string& out, char32_t c);

// The text with each invalid UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The words of the text (split on runs of White_Space) joined by single
// spaces, without leading or trailing space.
std::string collapse_white_space(std::string_view utf8);

}  // namespace jorvabel::support::unicode
