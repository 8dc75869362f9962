/*
 * Turns a chord's text into a Chord value and back. parse_chord cuts the text at each '+', looks
 * up every segment before the last through modifier_named and hands the remainder to main_key;
 * both ignore ASCII letter case. canonical_chord prints the parsed value and same_chord compares
 * two of them, so both follow the same parsing rules. No state is kept between calls.
 */
#include "platform/common/hotkey_chord.h"

#include <array>
#include <utility>

namespace jorvabel::platform::common {
namespace {

// ASCII only, so the result does not depend on the C locale as std::tolower would.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

constexpr std::array<std::pair<std::string_view, Modifier>, 9> kModifierNames = {{
    {"Control", kControl},
    {"Ctrl", kControl},
    {"Alt", kAlt},
    {"Option", kAlt},
    {"Shift", kShift},
    {"Command", kCommand},
    {"Cmd", kCommand},
    {"Super", kCommand},
    {"Meta", kCommand},
}};

// The spelling here is what ends up in Chord::key, whatever case the text used: "pageup" gives
// "PageUp".
constexpr std::array<std::string_view, 26> kNamedKeys = {
    "F1",     "F2",       "F3",       "F4",        "F5",        "F6",         "F7",
    "F8",     "F9",       "F10",      "F11",       "F12",       "Home",       "End",
    "Tab",    "Enter",    "Space",    "Delete",    "PageUp",    "PageDown",   "Escape",
    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Backspace",
};

std::optional<Modifier> modifier_named(std::string_view segment) {
  for (const auto& [name, bit] : kModifierNames) {
    if (equals_ignoring_case(segment, name)) return bit;
  }
  return std::nullopt;
}

// The key's one spelling, or none when the segment names no main key.
std::optional<std::string> main_key(std::string_view segment) {
  // One-character segments are settled here: 'c' gives "C", '7' stays, '-' is refused.
  if (segment.size() == 1) {
    char c = segment[0];
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(1, c);
    return std::nullopt;
  }
  for (std::string_view name : kNamedKeys) {
    if (equals_ignoring_case(segment, name)) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Chord> parse_chord(std::string_view text) {
  Chord chord;
  while (true) {
    std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    auto bit = modifier_named(text.substr(0, plus));
    // An empty segment matches no name, so "+C" and "Ctrl++C" fail here, while "Ctrl+" fails in
    // main_key, which then gets empty text.
    if (!bit) return std::nullopt;
    // "Ctrl+Shift+c" collects 1 | 4 = 5.
    chord.modifiers |= *bit;
    text.remove_prefix(plus + 1);
  }
  auto key = main_key(text);
  if (!key) return std::nullopt;
  chord.key = std::move(*key);
  return chord;
}

std::string canonical_text(const Chord& chord) {
  std::string text;
  for (auto [name, bit] : {std::pair<std::string_view, Modifier>{"Control", kControl},
                           {"Alt", kAlt},
                           {"Shift", kShift},
                           {"Command", kCommand}}) {
    if (chord.modifiers & bit) {
      text += name;
      text += '+';
    }
  }
  return text + chord.key;
}

std::optional<std::string> canonical_chord(std::string_view text) {
  auto chord = parse_chord(text);
  if (!chord) return std::nullopt;
  return canonical_text(*chord);
}

bool same_chord(std::string_view a, std::string_view b) {
  auto ca = parse_chord(a);
  auto cb = parse_chord(b);
  // Two texts that do not parse are not the same chord, even when identical.
  return ca && cb && *ca == *cb;
}

}  // namespace jorvabel::platform::common
