/*
 * Drives the tray item and the panel hotkey through a fake desktop and looks at which panel is
 * visible afterwards. Events are sent to the installed status item or the registered chord, whose
 * handlers show or hide the "quick" or "main" panel. The handlers read the stored settings and the
 * recording flag when the event arrives, so the tests change these between events without
 * installing again.
 */
#include <gtest/gtest.h>

#include "unit/window/panel_fixture.h"
#include "settings/model.h"
#include "tray/tray.h"
#include "tray/tray_glyph.h"

namespace jorvabel::tray {
namespace {

using platform::ButtonState;
using platform::PointerButton;
using platform::StatusItemEvent;
using Kind = StatusItemEvent::Kind;
using window_testing::PanelFixture;

// The name becomes part of the test's name, so it is limited to letters, digits and underscores
// and must be unique.
struct EventCase {
  const char* name;
  StatusItemEvent event;
  bool toggles;
};

class TrayEvents : public ::testing::TestWithParam<EventCase> {};

// A click reports press and release separately. Acting on both would open the panel and close it
// again at once, so just the release counts.
TEST_P(TrayEvents, OnlyALeftOrRightButtonReleaseToggles) {
  PanelFixture f;
  ASSERT_TRUE(install(*f.app));
  // The event is delivered in all cases, including those that toggle nothing.
  EXPECT_TRUE(f.desktop.status_item->send(GetParam().event));
  EXPECT_EQ(f.visible("quick"), GetParam().toggles);
  EXPECT_FALSE(f.visible("main"));
}

StatusItemEvent event(Kind kind, PointerButton button, ButtonState state) { return {kind, button, state, {}, {}}; }

// The cases that must not toggle differ from "left_up" in one field, so a failure points at the
// field that was ignored.
INSTANTIATE_TEST_SUITE_P(
    Events, TrayEvents,
    ::testing::Values(EventCase{"left_up", event(Kind::Click, PointerButton::Left, ButtonState::Up), true},
                      EventCase{"right_up", event(Kind::Click, PointerButton::Right, ButtonState::Up), true},
                      EventCase{"middle_up", event(Kind::Click, PointerButton::Middle, ButtonState::Up), false},
                      EventCase{"left_down", event(Kind::Click, PointerButton::Left, ButtonState::Down), false},
                      EventCase{"double", event(Kind::DoubleClick, PointerButton::Left, ButtonState::Up), false},
                      EventCase{"enter", event(Kind::Enter, PointerButton::Left, ButtonState::Up), false},
                      EventCase{"move", event(Kind::Move, PointerButton::Left, ButtonState::Up), false},
                      EventCase{"leave", event(Kind::Leave, PointerButton::Left, ButtonState::Up), false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// After a refused install a second attempt must still work, so the failure may leave nothing
// behind that blocks it. The desktop's own message is passed on unchanged.
TEST(TrayInstall, BuildsTheItemOnceAndFailsWithTheDesktopsError) {
  PanelFixture f;
  f.desktop.status_item->failures().fail("install", "no status area");
  auto refused = install(*f.app);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), error::AppError::platform("no status area"));
  f.desktop.status_item->failures().unfail("install");
  ASSERT_TRUE(install(*f.app));
  auto item = f.desktop.status_item->installed();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->id, "main-tray");
  EXPECT_EQ(item->tooltip, "Jorvabel");
  EXPECT_FALSE(item->icon_is_template);
  EXPECT_EQ(item->icon_pngs.size(), kTrayIconSizes.size());
  // A menu on left click would compete with the panel for the same button.
  EXPECT_FALSE(item->menu_on_left_click);
}

// One installed item serves all the clicks. The default action opens "quick"; after the change to
// History the same click opens "main", and the next one hides it.
TEST(TrayClick, TheStoredActionPicksThePanelAtEachClick) {
  PanelFixture f;
  ASSERT_TRUE(install(*f.app));
  auto click = event(Kind::Click, PointerButton::Left, ButtonState::Up);
  auto history = settings::model::Settings::defaults();
  history.tray_click_action = settings::model::TrayClickAction::History;
  // Stored after install on purpose: an action remembered at install time would still open
  // "quick".
  ASSERT_TRUE(f.state->settings_service.set_internal(history));
  f.desktop.status_item->send(click);
  EXPECT_TRUE(f.visible("main"));
  // Opening from the tray sends the panel its default request.
  EXPECT_EQ(f.sent().back(), window_testing::kDefaultRequest);
  f.desktop.status_item->send(click);
  EXPECT_FALSE(f.visible("main"));
  // An unreadable record acts as "recent".
  ASSERT_TRUE(f.state->database->set_setting_text("app", "{"));
  f.desktop.status_item->send(click);
  EXPECT_TRUE(f.visible("quick"));
}

// The chord is matched without regard to case, as the lower-case release shows. While a chord is
// being recorded, a press belongs to the recorder and must not open the panel.
TEST(PanelHotkey, PressesToggleUnlessRecordingAndReleasesNever) {
  PanelFixture f;
  ASSERT_TRUE(register_panel_hotkey(*f.app, "Control+Command+C"));
  ASSERT_TRUE(f.desktop.hotkeys->send("control+command+c", platform::HotkeyState::Released));
  EXPECT_FALSE(f.visible("main"));
  f.recording->recording = true;
  ASSERT_TRUE(f.desktop.hotkeys->send("Control+Command+C", platform::HotkeyState::Pressed));
  EXPECT_FALSE(f.visible("main"));
  // The same press now works without registering again, so the flag is read at each press.
  f.recording->recording = false;
  ASSERT_TRUE(f.desktop.hotkeys->send("Control+Command+C", platform::HotkeyState::Pressed));
  EXPECT_TRUE(f.visible("main"));
  EXPECT_EQ(f.desktop.hotkeys->held().front().kind, kPanelHotkeyKind);
}

// toggle_on_press is the bare handler: the recording check belongs to register_panel_hotkey, so a
// caller who registers the handler directly has to add one if it is needed.
TEST(PanelHotkey, ToggleOnPressIgnoresReleasesButNotTheRecordingFlag) {
  PanelFixture f;
  ASSERT_TRUE(f.desktop.hotkeys->register_chord("Control+Alt+K", toggle_on_press(*f.app)));
  f.recording->recording = true;
  f.desktop.hotkeys->send("Control+Alt+K", platform::HotkeyState::Released);
  EXPECT_FALSE(f.visible("main"));
  f.desktop.hotkeys->send("Control+Alt+K", platform::HotkeyState::Pressed);
  EXPECT_TRUE(f.visible("main"));
}

// The failure is set for this one chord, and its text must reach the caller as it is.
TEST(PanelHotkey, ARefusedChordAnswersTheServicesError) {
  PanelFixture f;
  f.desktop.hotkeys->fail("register:Control+Alt+K", "held by another program");
  auto refused = register_panel_hotkey(*f.app, "Control+Alt+K");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "held by another program");
}

}  // namespace
}  // namespace jorvabel::tray
