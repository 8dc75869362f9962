/*
 * Checks how chord texts are brought to one canonical spelling and how two texts are compared as
 * chords. The table pairs a text with its canonical form, or with nothing when the text is
 * refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/common/hotkey_chord.h"

namespace jorvabel::platform::common {
namespace {

struct ChordCase {
  const char* text;
  std::optional<std::string> canonical;
};

class CanonicalChord : public ::testing::TestWithParam<ChordCase> {};

TEST_P(CanonicalChord, ReadsOneSpellingPerChord) {
  EXPECT_EQ(canonical_chord(GetParam().text), GetParam().canonical) << GetParam().text;
}

// Modifiers come out in a fixed order, so "Shift+Alt+f5" becomes "Alt+Shift+F5", and a repeated
// modifier counts once. A main key may stand alone, but modifiers without one are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, CanonicalChord,
    ::testing::Values(ChordCase{"Control+Command+C", "Control+Command+C"},
                      ChordCase{"Command+Control+c", "Control+Command+C"},  // order and key case
                      ChordCase{"ctrl+super+C", "Control+Command+C"},       // aliases, any case
                      ChordCase{"Shift+Alt+f5", "Alt+Shift+F5"}, ChordCase{"Control+arrowup", "Control+ArrowUp"},
                      ChordCase{"Control+Control+7", "Control+7"}, ChordCase{"C", "C"},
                      ChordCase{"Control+", std::nullopt},      // no main key
                      ChordCase{"+C", std::nullopt},            // empty modifier segment
                      ChordCase{"Hyper+C", std::nullopt},       // unknown modifier
                      ChordCase{"Control+F13", std::nullopt},   // unknown key
                      ChordCase{"Control+Shift", std::nullopt}  // a modifier is no main key
                      ));

TEST(SameChord, IgnoresKeyCaseButNotModifiers) {
  EXPECT_TRUE(same_chord("Control+Command+c", "Command+Control+C"));
  EXPECT_FALSE(same_chord("Control+Command+C", "Control+Alt+C"));
  // A text that is no chord equals nothing, not even itself, so two unreadable settings never
  // count as a clash.
  EXPECT_FALSE(same_chord("nonsense", "nonsense"));
}

}  // namespace
}  // namespace jorvabel::platform::common
