/*
 * Maps a window's WM_CLASS names to a paste keystroke through a fixed table of terminals, trying
 * each name through the same lookup, and turns the chosen keystroke into text for the log.
 */
#include "paste/chord.h"

#include <array>
#include <string>
#include <utility>

namespace jorvabel::paste {
namespace {

using platform::PasteChord;

// WM_CLASS names in lower case.
constexpr std::array<std::pair<std::string_view, PasteChord>, 21> kTerminals = {{
    {"gnome-terminal-server", PasteChord::CtrlShiftV},
    {"konsole", PasteChord::CtrlShiftV},
    {"xfce4-terminal", PasteChord::CtrlShiftV},
    {"tilix", PasteChord::CtrlShiftV},
    {"terminator", PasteChord::CtrlShiftV},
    {"alacritty", PasteChord::CtrlShiftV},
    {"kitty", PasteChord::CtrlShiftV},
    {"wezterm", PasteChord::CtrlShiftV},
    {"org.wezfurlong.wezterm", PasteChord::CtrlShiftV},
    {"foot", PasteChord::CtrlShiftV},
    {"footclient", PasteChord::CtrlShiftV},
    {"sakura", PasteChord::CtrlShiftV},
    {"lxterminal", PasteChord::CtrlShiftV},
    {"qterminal", PasteChord::CtrlShiftV},
    {"mate-terminal", PasteChord::CtrlShiftV},
    {"terminology", PasteChord::CtrlShiftV},
    {"xterm", PasteChord::ShiftInsert},
    {"uxterm", PasteChord::ShiftInsert},
    {"rxvt", PasteChord::ShiftInsert},
    {"urxvt", PasteChord::ShiftInsert},
    {"rxvt-unicode", PasteChord::ShiftInsert},
}};

// Compares the whole name after folding ASCII capitals: "XTerm" becomes "xterm" and gives
// ShiftInsert, while "xterm-dev" finds nothing. The table itself is not folded, so a new entry
// with a capital letter could not match.
std::optional<PasteChord> lookup(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [known, chord] : kTerminals) {
    if (lower == known) return chord;
  }
  return std::nullopt;
}

}  // namespace

PasteChord chord_for(const std::optional<platform::WindowClass>& window_class) {
  if (!window_class) return PasteChord::CtrlV;
  // The instance is tried first, so it decides when both names are in the table with different
  // chords.
  if (auto chord = lookup(window_class->instance)) return *chord;
  if (auto chord = lookup(window_class->name)) return *chord;
  return PasteChord::CtrlV;
}

std::string_view chord_name(PasteChord chord) {
  switch (chord) {
    case PasteChord::CtrlShiftV: return "Ctrl+Shift+V";
    case PasteChord::ShiftInsert: return "Shift+Insert";
    // Breaks to the return below, which also answers for a value outside the enum.
    case PasteChord::CtrlV: break;
  }
  return "Ctrl+V";
}

}  // namespace jorvabel::paste
