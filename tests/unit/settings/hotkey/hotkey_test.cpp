// Key-chord validation: every rule, in the order the rules are applied.
#include <gtest/gtest.h>

#include "settings/hotkey/validate.h"

namespace jorvabel::settings::hotkey {
namespace {

using enum HotkeyValidationError;

// Appends the unit as a whole byte sequence, so length in characters and in bytes can differ: "é"
// is two bytes in UTF-8, and 80 repeats give 80 characters but 160 bytes.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// Many chords break more than one rule, so the expected error also fixes which rule is judged
// first. "Control + C" splits into "Control " and " C" and fails on the main key, while "Control
// +C" has a good main key and fails on the modifier before it.
TEST(ValidateHotkeyTest, Outcomes) {
  struct Case {
    std::string chord;
    std::optional<HotkeyValidationError> want;  // none: valid
  };
  // The last segment decides first: "Control+Control" is UnsupportedKey, whereas a lone "Command"
  // is MissingModifier. The long Shift chord is 12 * 6 + 6 + 2 = 80 characters, just within the
  // length rule, so its repeated modifier is what gets reported.
  const Case cases[] = {
      // Valid.
      {"Control+Command+C", std::nullopt},
      {"Control+c", std::nullopt},
      {"Command+Shift+F12", std::nullopt},
      {"Alt+Space", std::nullopt},
      {"C", std::nullopt},
      {"F1", std::nullopt},
      {"Control+Alt+Shift+Command+0", std::nullopt},
      {"Shift+ArrowRight", std::nullopt},
      {"Backspace", std::nullopt},
      // Malformed as a whole.
      {"", InvalidFormat},
      {repeat("A", 81), InvalidFormat},
      {repeat("é", 81), InvalidFormat},
      {" Control+C", InvalidFormat},
      {"Control+C ", InvalidFormat},
      {"Control+C\n", InvalidFormat},
      {"\u00A0Control+C", InvalidFormat},
      {"Control+C\u3000", InvalidFormat},
      // 80 characters pass the length rule (160 bytes too) and are judged by segments.
      {repeat("A", 80), UnsupportedKey},
      {repeat("é", 80), UnsupportedKey},
      {repeat("Shift+", 12) + repeat("x", 6) + "+C", DuplicateModifier},
      // A lone modifier.
      {"Command", MissingModifier},
      {"Ctrl", MissingModifier},
      {"Super", MissingModifier},
      {"Foo", UnsupportedKey},
      // Not a main key, whatever the modifiers are.
      {"Control+Shift+", UnsupportedKey},
      {"Control+F13", UnsupportedKey},
      {"Control+F0", UnsupportedKey},
      {"Control+F01", UnsupportedKey},
      {"Control+f1", UnsupportedKey},
      {"Control+enter", UnsupportedKey},
      {"Control + C", UnsupportedKey},
      {"Control+Control", UnsupportedKey},
      {"Control+é", UnsupportedKey},
      {"Control+AB", UnsupportedKey},
      {"Control+-", UnsupportedKey},
      {"Foo+Bar", UnsupportedKey},
      // Unknown or repeated modifier before a valid main key.
      {"Command+Command+C", DuplicateModifier},
      {"Control+Shift+Control+C", DuplicateModifier},
      {"command+C", DuplicateModifier},
      {"Ctrl+C", DuplicateModifier},
      {"Super+C", DuplicateModifier},
      {"+C", DuplicateModifier},
      {"Control++C", DuplicateModifier},
      {"Control +C", DuplicateModifier},
  };
  for (const Case& c : cases) {
    auto result = validate_hotkey(c.chord);
    if (!c.want) {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a result that holds a value.
      EXPECT_TRUE(result.has_value()) << "'" << c.chord << "': " << name(result.error());
    } else {
      // This has to be an ASSERT, because the next line reads error(), which needs a failed
      // result.
      ASSERT_FALSE(result.has_value()) << "'" << c.chord << "'";
      EXPECT_EQ(result.error(), *c.want) << "'" << c.chord << "': " << name(result.error());
    }
  }
}

// "Ctrl" and "Super" pass here although "Ctrl+C" and "Super+C" are refused as chords, so this
// function must not be used to decide whether a chord is valid. Matching is exact in case and
// spacing.
TEST(ValidateHotkeyTest, AllowedModifierIsTheWiderSet) {
  for (std::string_view s : {"Control", "Command", "Alt", "Shift", "Ctrl", "Super"}) EXPECT_TRUE(allowed_modifier(s)) << s;
  for (std::string_view s : {"control", "Option", "Cmd", "Meta", "", "Ctrl "}) EXPECT_FALSE(allowed_modifier(s)) << s;
}

TEST(HotkeyValidationErrorTest, NamesCodesAndAppError) {
  struct Case {
    HotkeyValidationError error;
    std::string_view name;
    std::string_view code;
  };
  const Case cases[] = {
      {InvalidFormat, "InvalidFormat", "HOTKEY_INVALID_FORMAT"},
      {MissingModifier, "MissingModifier", "HOTKEY_MISSING_MODIFIER"},
      {UnsupportedKey, "UnsupportedKey", "HOTKEY_UNSUPPORTED_KEY"},
      {DuplicateModifier, "DuplicateModifier", "HOTKEY_DUPLICATE_MODIFIER"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name(c.error), c.name);
    EXPECT_EQ(code(c.error), c.code);
    // The converted error has to carry the same code string as code() gives, under the one kind
    // Hotkey.
    error::AppError app = to_app_error(c.error);
    EXPECT_EQ(app.kind(), error::AppError::Kind::Hotkey);
    EXPECT_EQ(app.code(), c.code);
  }
}

}  // namespace
}  // namespace jorvabel::settings::hotkey
