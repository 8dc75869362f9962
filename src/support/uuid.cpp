#include "support/uuid.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

namespace jorvabel::support::uuid {
namespace {

// Layout (RFC 9562): 48 bits of Unix milliseconds, version 7 in four bits,
// 12 bits rand_a, variant 0b10 in two bits, 62 bits rand_b.
std::string to_text(std::uint64_t ms, std::uint16_t rand_a, std::uint64_t rand_b) {
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(ms >> (40 - 8 * i));
  b[6] = static_cast<std::uint8_t>(0x70 | ((rand_a >> 8) & 0x0F));
  b[7] = static_cast<std::uint8_t>(rand_a);
  b[8] = static_cast<std::uint8_t>(0x80 | ((rand_b >> 56) & 0x3F));
  for (int i = 9; i < 16; ++i) b[i] = static_cast<std::uint8_t>(rand_b >> (8 * (15 - i)));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

struct Random {
  std::uint16_t rand_a;
  std::uint64_t rand_b;
};

Random fresh_random() {
  std::array<std::uint8_t, 10> r{};
  randombytes_buf(r.data(), r.size());
  Random out{};
  out.rand_a = static_cast<std::uint16_t>(((r[0] << 8) | r[1]) & 0x0FFF);
  for (int i = 2; i < 10; ++i) out.rand_b = (out.rand_b << 8) | r[i];
  out.rand_b &= (std::uint64_t{1} << 62) - 1;
  return out;
}

constexpr std::uint64_t kMaxMs = (std::uint64_t{1} << 48) - 1;

std::uint64_t unix_ms(rfc3339::Timestamp t) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(t).time_since_epoch().count();
  // A version-7 time field cannot hold instants before 1970.
  if (ms < 0) return 0;
  return static_cast<std::uint64_t>(ms) > kMaxMs ? kMaxMs : static_cast<std::uint64_t>(ms);
}

// The last id handed out by new_v7. A later id never sorts below it: within
// one millisecond (or after the clock stepped back) the 74 random bits of the
// previous id are counted up by one instead of drawn afresh.
struct Last {
  std::mutex mutex;
  std::uint64_t ms = 0;
  Random random{};
  bool any = false;
};

Last& last() {
  static Last l;
  return l;
}

}  // namespace

std::string new_v7() {
  const std::uint64_t now_ms = unix_ms(rfc3339::now());
  Last& l = last();
  std::lock_guard lock(l.mutex);
  if (!l.any || now_ms > l.ms) {
    l.ms = now_ms;
    l.random = fresh_random();
    l.any = true;
  } else {
    // Count up the 74 bits rand_a:rand_b; on overflow move on a millisecond.
    constexpr std::uint64_t kMaxB = (std::uint64_t{1} << 62) - 1;
    if (l.random.rand_b < kMaxB) {
      ++l.random.rand_b;
    } else if (l.random.rand_a < 0x0FFF) {
      l.random.rand_b = 0;
      ++l.random.rand_a;
    } else {
      l.ms = l.ms < kMaxMs ? l.ms + 1 : l.ms;
      l.random = fresh_random();
    }
  }
  return to_text(l.ms, l.random.rand_a, l.random.rand_b);
}

std::string v7_at(rfc3339::Timestamp t) {
  const Random r = fresh_random();
  return to_text(unix_ms(t), r.rand_a, r.rand_b);
}

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!is_hex_digit(c)) {
      return false;
    }
  }
  return true;
}

bool is_uuid_in_any_form(std::string_view text) { return value_digits(text).has_value(); }

std::optional<std::string> value_digits(std::string_view text) {
  // Braces and "urn:uuid:" go only around the 36-character form.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
    if (!is_uuid_text(text)) return std::nullopt;
  } else if (text.starts_with("urn:uuid:")) {
    text.remove_prefix(9);
    if (!is_uuid_text(text)) return std::nullopt;
  } else if (text.size() == 32 ? !std::all_of(text.begin(), text.end(), is_hex_digit) : !is_uuid_text(text)) {
    return std::nullopt;
  }
  std::string digits;
  for (char c : text) {
    if (c != '-') digits += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
  }
  return digits;
}

}  // namespace jorvabel::support::uuid
