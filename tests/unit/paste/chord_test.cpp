// The paste keystroke by the target window's class.
#include <gtest/gtest.h>

#include "paste/chord.h"

namespace jorvabel::paste {
namespace {

using platform::PasteChord;
using platform::WindowClass;

TEST(PasteChord, ByWindowClass) {
  struct Case {
    std::optional<WindowClass> window_class;
    PasteChord chord;
  };
  // Instance and class name are compared as whole names, and one match is enough. Whatever matches
  // no terminal, an empty or absent class included, falls back to Ctrl+V.
  const Case cases[] = {
      {WindowClass{"gnome-terminal-server", "Gnome-terminal"}, PasteChord::CtrlShiftV},
      {WindowClass{"Alacritty", "Alacritty"}, PasteChord::CtrlShiftV},
      {WindowClass{"", "kitty"}, PasteChord::CtrlShiftV},  // the class name alone decides too
      {WindowClass{"org.wezfurlong.wezterm", "org.wezfurlong.wezterm"}, PasteChord::CtrlShiftV},
      {WindowClass{"xterm", "XTerm"}, PasteChord::ShiftInsert},
      {WindowClass{"urxvt", "URxvt"}, PasteChord::ShiftInsert},
      {WindowClass{"gedit", "Gedit"}, PasteChord::CtrlV},
      {WindowClass{"xterminal", "Xterminal"}, PasteChord::CtrlV},  // whole names only
      {WindowClass{"", ""}, PasteChord::CtrlV},
      {std::nullopt, PasteChord::CtrlV},
  };
  for (const Case& c : cases) {
    // An absent class has nothing to dereference, so it gets a label of its own.
    const std::string label = c.window_class ? c.window_class->instance + "/" + c.window_class->name : "none";
    EXPECT_EQ(chord_for(c.window_class), c.chord) << label;
  }
  // In X11 terminals such as xterm, Shift+Insert inserts the primary selection and not the
  // clipboard, so text meant for this chord has to be placed there.
  EXPECT_TRUE(pastes_primary(PasteChord::ShiftInsert));
  EXPECT_FALSE(pastes_primary(PasteChord::CtrlShiftV));
  EXPECT_EQ(chord_name(PasteChord::CtrlShiftV), "Ctrl+Shift+V");
}

}  // namespace
}  // namespace jorvabel::paste
