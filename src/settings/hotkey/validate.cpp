/*
 * Checks a chord text in stages and answers with the first failure: the whole text's form, then
 * the main key, then the modifiers from left to right. The text is split into views of the
 * caller's string, the last being the main key. Modifiers are not required, so "F5" alone passes.
 */
#include "settings/hotkey/validate.h"

#include <algorithm>
#include <array>
#include <vector>

#include "support/unicode.h"

namespace jorvabel::settings::hotkey {
namespace {

constexpr std::size_t kMaxScalars = 80;

// The modifiers a chord may carry before its main key (case-sensitive).
constexpr std::array<std::string_view, 4> kModifiers = {"Control", "Alt", "Shift", "Command"};

constexpr std::array<std::string_view, 14> kNamedKeys = {
    "End",     "Tab",      "Home",      "Enter",     "Space",     "Delete",    "PageUp",
    "Escape",  "ArrowUp",  "PageDown",  "ArrowDown", "ArrowLeft", "Backspace", "ArrowRight",
};

// Matching is by exact bytes: one ASCII letter or digit, a function key, or a listed name. A
// non-ASCII letter takes several bytes in UTF-8, so it misses the first branch and is refused.
bool is_main_key(std::string_view key) {
  if (key.size() == 1) {
    char c = key[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  }
  // "F1" to "F12", without leading zeros.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    std::string_view digits = key.substr(1);
    // `digits` holds one or two characters here, so reading the first is valid and n stays below
    // 100. "F12" gives 1 * 10 + 2 = 12 and passes; "F13" does not.
    if (digits[0] == '0') return false;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12;
  }
  return std::ranges::find(kNamedKeys, key) != kNamedKeys.end();
}

// Splits at every "+"; empty segments are kept (a trailing "+" gives an
// empty main key).
std::vector<std::string_view> split_segments(std::string_view text) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    std::size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) {
      // The rest is pushed even when empty, so the result has at least one segment and the caller
      // may use back(). "Alt++" gives "Alt", "" and "".
      segments.push_back(text.substr(start));
      return segments;
    }
    segments.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
}

}  // namespace

bool allowed_modifier(std::string_view segment) {
  return segment == "Control" || segment == "Command" || segment == "Alt" || segment == "Shift" ||
         segment == "Ctrl" || segment == "Super";
}

std::expected<void, HotkeyValidationError> validate_hotkey(std::string_view hotkey) {
  using enum HotkeyValidationError;
  if (hotkey.empty()) return std::unexpected(InvalidFormat);
  if (support::unicode::scalar_count(hotkey) > kMaxScalars) return std::unexpected(InvalidFormat);
  // Trimming can only shorten the text, so an equal size means there was no white space at the
  // ends.
  if (support::unicode::trim_white_space(hotkey).size() != hotkey.size()) return std::unexpected(InvalidFormat);

  std::vector<std::string_view> segments = split_segments(hotkey);
  std::string_view main_key = segments.back();
  segments.pop_back();
  if (!is_main_key(main_key)) {
    // A lone "Ctrl" is reported as MissingModifier, but "Shift+Alt" as UnsupportedKey, because a
    // segment precedes its last word.
    if (segments.empty() && allowed_modifier(main_key)) return std::unexpected(MissingModifier);
    return std::unexpected(UnsupportedKey);
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {
    bool known = std::ranges::find(kModifiers, segments[i]) != kModifiers.end();
    // Searches only the segments before i, so a segment does not match itself: in "Alt+Alt+C" the
    // second "Alt" is found at index 0.
    bool repeated = std::find(segments.begin(), segments.begin() + static_cast<std::ptrdiff_t>(i), segments[i]) !=
                    segments.begin() + static_cast<std::ptrdiff_t>(i);
    if (!known || repeated) return std::unexpected(DuplicateModifier);
  }
  return {};
}

}  // namespace jorvabel::settings::hotkey
