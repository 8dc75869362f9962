// Key chords as the hotkey services read them: "Control+Command+C" is a set
// of modifiers and one main key. Two texts name the same chord when they
// parse to the same set and key; the main key's letter case, the modifier
// order and the aliases ("Ctrl", "Super", ...) do not make another chord.
// "Command" is the Super key on Linux.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jorvabel::platform::common {

enum Modifier : std::uint8_t {
  kControl = 1,
  kAlt = 2,
  kShift = 4,
  kCommand = 8,
};

struct Chord {
  std::uint8_t modifiers = 0;  // Modifier bits
  // The main key in its one spelling: an upper-case letter, a digit, or a
  // key name as validation spells it ("F1", "Enter", "ArrowUp", ...).
  std::string key;
  bool operator==(const Chord&) const = default;
};

// Reads a chord text: modifiers "Control"/"Ctrl", "Alt"/"Option",
// "Shift", "Command"/"Cmd"/"Super"/"Meta" in any letter case and order
// (a repeat is harmless), then the main key in any letter case. None for
// text that names no main key, an unknown word, or an empty segment.
std::optional<Chord> parse_chord(std::string_view text);

// The chord's one text: modifiers in the order Control, Alt, Shift, Command,
// then the key ("Control+Command+C").
std::string canonical_text(const Chord& chord);

// canonical_text of the parsed chord, or none when the text does not parse.
std::optional<std::string> canonical_chord(std::string_view text);

// True when both texts parse to the same chord.
bool same_chord(std::string_view a, std::string_view b);

}  // namespace jorvabel::platform::common
