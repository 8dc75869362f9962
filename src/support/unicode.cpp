/*
 * Walks UTF-8 text one scalar at a time to count, trim, split, shorten, repair and collapse it.
 * The functions that read text step through it with decode, adding the returned length to their
 * position. That length is at least 1 even for a bad byte, so the loops always end. Trimming,
 * splitting and shortening return views into the caller's buffer, which must outlive them, while
 * repairing and collapsing build new strings.
 */
#include "support/unicode.h"

#include <cstdint>

namespace jorvabel::support::unicode {
namespace {

struct Step {
  char32_t scalar;  // meaningful when valid
  std::size_t length;
  bool valid;
};

// Decodes the sequence at `pos`. An invalid sequence (bad lead byte,
// truncated, overlong, surrogate, above U+10FFFF) is one invalid byte.
Step decode(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t n = 0;
  char32_t c = 0;
  char32_t min = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII; the last range
  // stops at F4 because F5 and up would pass U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return {0, 1, false};
  }
  // Must precede the loop, which reads up to s[pos + n - 1].
  if (pos + n > s.size()) return {0, 1, false};
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return {0, 1, false};
    c = (c << 6) | (b & 0x3F);
  }
  // The lead byte alone can't rule these out: E0 80 80 decodes to 0, below its min of 0x800, and
  // F4 90 80 80 gives 0x110000.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 1, false};
  return {c, n, true};
}

}  // namespace

// An invalid byte counts as one, so "a" followed by FF gives 2.
std::size_t scalar_count(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); pos += decode(utf8, pos).length) ++count;
  return count;
}

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005:
    case 0x2006: case 0x2007: case 0x2008: case 0x2009: case 0x200A:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}

std::string_view trim_white_space(std::string_view utf8) {
  // One forward pass: the start is the first non-space scalar, the end is
  // just past the last one. Invalid bytes are never white space.
  std::size_t begin = utf8.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Step step = decode(utf8, pos);
    if (!(step.valid && is_white_space(step.scalar))) {
      if (begin == utf8.size()) begin = pos;
      end = pos + step.length;
    }
    pos += step.length;
  }
  // Empty or all-space input leaves begin at size() and end at 0, which would make the subtraction
  // below wrap.
  if (begin >= end) return utf8.substr(0, 0);
  return utf8.substr(begin, end - begin);
}

// Runs of white space yield no empty pieces: "  a  b " gives "a" and "b".
std::vector<std::string_view> split_white_space(std::string_view utf8) {
  std::vector<std::string_view> pieces;
  std::size_t start = utf8.size();  // size: no piece open
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Step step = decode(utf8, pos);
    if (step.valid && is_white_space(step.scalar)) {
      if (start != utf8.size()) pieces.push_back(utf8.substr(start, pos - start));
      start = utf8.size();
    } else if (start == utf8.size()) {
      start = pos;
    }
    pos += step.length;
  }
  if (start != utf8.size()) pieces.push_back(utf8.substr(start));
  return pieces;
}

// Cuts only between decoded steps, so a valid sequence is never split; text shorter than n comes
// back whole.
std::string_view take_scalars(std::string_view utf8, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < n && pos < utf8.size(); ++taken) pos += decode(utf8, pos).length;
  return utf8.substr(0, pos);
}


// The caller must pass a valid scalar, as c isn't checked. U+20AC takes the three-byte branch and
// becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Step step = decode(bytes, pos);
    if (step.valid) {
      out.append(bytes.substr(pos, step.length));
    } else {
      // Each bad byte grows to three bytes here, so the result can outgrow the reserved size.
      append_utf8(out, 0xFFFD);
    }
    pos += step.length;
  }
  return out;
}

std::string collapse_white_space(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool pending_space = false;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Step step = decode(utf8, pos);
    if (step.valid && is_white_space(step.scalar)) {
      // Stays false while out is empty, which drops leading space; trailing space is dropped
      // because a pending space is written only before the next kept scalar. Thus "  a \t b "
      // becomes "a b".
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(utf8.substr(pos, step.length));
    }
    pos += step.length;
  }
  return out;
}

}  // namespace jorvabel::support::unicode
