/*
 * Drives the headless hotkeys, panel windows and URL opener through their calls and reads back
 * what they recorded. Failures are planted beforehand under an operation's name and show up when
 * that operation runs. Handlers given to the hotkeys and windows append to a list in the test, so
 * the order of events can be compared as well as their content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/hotkeys.h"
#include "platform/headless/opener.h"
#include "platform/headless/panel_windows.h"
#include "support/log.h"

namespace jorvabel::platform::headless {
namespace {

// The handler keeps a reference to the list, so the list must still exist whenever a chord is
// sent.
HotkeyHandler recording(std::string kind, std::vector<std::string>& heard) {
  // The closure takes its own copy of the kind before the return statement moves the original
  // away. In the other order the recorded lines would lack their kind.
  auto on_event = [&heard, k = kind](const HotkeyEvent& e) {
    heard.push_back(k + (e.state == HotkeyState::Pressed ? " pressed " : " released ") + e.chord);
  };
  return {std::move(kind), on_event};
}

TEST(HeadlessHotkeys, RegisteringAHeldChordReplacesItsHandler) {
  HeadlessHotkeys hotkeys;
  std::vector<std::string> heard;
  ASSERT_TRUE(hotkeys.register_chord("Control+Command+C", recording("first", heard)));
  // Both spellings name the same chord, so one registration remains. The event carries the
  // spelling of the latest registration, although send() below is given the first one.
  ASSERT_TRUE(hotkeys.register_chord("Command+Control+c", recording("second", heard)));
  ASSERT_EQ(hotkeys.held().size(), 1u);
  EXPECT_TRUE(hotkeys.send("Control+Command+C", HotkeyState::Pressed));
  EXPECT_EQ(heard, std::vector<std::string>{"second pressed Command+Control+c"});
}

TEST(HeadlessHotkeys, UnregisteringAChordNotHeldSucceeds) {
  HeadlessHotkeys hotkeys;
  EXPECT_TRUE(hotkeys.unregister("Control+Alt+K"));
  ASSERT_TRUE(hotkeys.register_chord("Control+Alt+K", {"k", nullptr}));
  // The chord is looked up by meaning and not by text, so a lower-case spelling releases it.
  EXPECT_TRUE(hotkeys.unregister("control+alt+k"));
  EXPECT_FALSE(hotkeys.is_registered("Control+Alt+K"));
  EXPECT_FALSE(hotkeys.send("Control+Alt+K", HotkeyState::Pressed));
}

TEST(HeadlessHotkeys, RefusesOneChordHeldElsewhereAndTextsThatAreNoChord) {
  HeadlessHotkeys hotkeys;
  // The planted failure names its chord after "register:" in another order and case, yet it meets
  // the registration of Control+Alt+K.
  ASSERT_TRUE(hotkeys.fail("register:alt+control+k", "taken"));
  auto refused = hotkeys.register_chord("Control+Alt+K", {"k", nullptr});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), error::AppError::platform("taken"));
  EXPECT_TRUE(hotkeys.register_chord("Control+Command+C", {"c", nullptr}));
  EXPECT_FALSE(hotkeys.register_chord("Control+", {"x", nullptr}));
  // Planting a failure for an unknown operation is itself refused, so a misspelt name cannot leave
  // a test without its failure.
  EXPECT_FALSE(hotkeys.fail("grab", "no such operation"));
}

TEST(HeadlessPanelWindows, OneKeyWindowAtATimeAndFocusEventsOnEachChange) {
  auto windows = std::make_shared<HeadlessPanelWindows>(std::make_shared<HeadlessScreens>());
  std::vector<std::string> events;
  for (const char* label : {"main", "quick"}) {
    // Handlers are set through one lookup and the windows are used through a later one, so the
    // same label must lead to the same window for the events to be heard.
    windows->window(label)->set_focus_handler(
        [&events, label](bool focused) { events.push_back(std::string(label) + (focused ? "+" : "-")); });
  }
  auto main = windows->window("main");
  auto quick = windows->window("quick");
  main->show_and_make_key();
  // Making one panel key takes the state from the other, and the loser hears of it first: "main-"
  // comes before "quick+".
  quick->show_and_make_key();
  EXPECT_FALSE(main->is_key());
  EXPECT_TRUE(quick->is_key());
  quick->order_out();
  EXPECT_FALSE(quick->is_key());
  EXPECT_FALSE(windows->set_focus("quick", true));  // unmapped: no focus
  EXPECT_EQ(events, (std::vector<std::string>{"main+", "main-", "quick+", "quick-"}));
}

TEST(HeadlessPanelWindows, RefusedKeyLeavesThePanelShownButNotKey) {
  auto windows = std::make_shared<HeadlessPanelWindows>(std::make_shared<HeadlessScreens>());
  auto main = windows->headless("main");
  // Showing and taking the key state are separate steps, so a failure planted on the second leaves
  // the first in effect.
  main->failures().fail("make_key", "no focus");
  main->show_and_make_key();
  EXPECT_TRUE(main->is_visible().value());
  EXPECT_FALSE(main->is_key());
  EXPECT_EQ(windows->panel("main"), nullptr);  // not converted yet
}

TEST(HeadlessOpener, SystemSettingsAddressesFailWithAWarningNamingThem) {
  // The capture has to exist before the address is opened, or the warning would be missed.
  support::log::ScopedCapture capture;
  HeadlessOpener opener;
  const std::string pane = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
  auto opened = opener.open_url(pane);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code(), "PLATFORM_ERROR");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("[WARN]"), std::string::npos);
  EXPECT_NE(capture.lines()[0].find(pane), std::string::npos);
  EXPECT_TRUE(opener.open_url("https://example.org/"));
  // The refused address is not recorded as opened.
  EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://example.org/"});
}

}  // namespace
}  // namespace jorvabel::platform::headless
