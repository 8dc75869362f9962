/*
 * Checks the panel geometry as plain arithmetic on rectangles, then the choice of the screen that
 * the geometry is applied to. The main panel is sized first and its frame is derived from that
 * size, while the quick panel gets its frame in one step or none when no room is left.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/screens.h"
#include "window/macos/layout.h"

namespace jorvabel::window::macos {
namespace {

using platform::Rect;
using platform::Size;

struct MainCase {
  Rect visible;
  Size content;
  Rect frame;  // for an undecorated panel
};

class MainPanelLayout : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainPanelLayout, FillsUpTo840By640CentredInTheWorkArea) {
  const auto& c = GetParam();
  EXPECT_EQ(main_panel_content(c.visible), c.content);
  EXPECT_EQ(main_panel_frame(c.visible, c.content), c.frame);
}

// In the first area (1000 - 840) / 2 = 80 and (700 - 640) / 2 = 30. The second is smaller than the
// limit and is filled. The third falls below the 40 by 40 minimum, so the centred frame sticks out
// at -5, -10. The fourth adds its origin: 1280 + 540 = 1820.
INSTANTIATE_TEST_SUITE_P(Areas, MainPanelLayout,
                         ::testing::Values(MainCase{{0, 0, 1000, 700}, {840, 640}, {80, 30, 840, 640}},
                                           MainCase{{100, 24, 700, 500}, {700, 500}, {100, 24, 700, 500}},
                                           MainCase{{0, 0, 30, 20}, {40, 40}, {-5, -10, 40, 40}},
                                           MainCase{{1280, 0, 1920, 1050}, {840, 640}, {1820, 205, 840, 640}}));

struct QuickCase {
  const char* name;
  Rect visible;
  double pointer_x;
  Size decoration;
  std::optional<Rect> frame;
};

class QuickPanelLayout : public ::testing::TestWithParam<QuickCase> {};

TEST_P(QuickPanelLayout, CentresOnThePointerKeepingSixFromTheEdges) {
  EXPECT_EQ(quick_panel_frame(GetParam().visible, GetParam().pointer_x, GetParam().decoration), GetParam().frame);
}

// The panel is 360 wide, so a pointer at 640 gives x = 640 - 180 = 460, and at the right edge x
// stops at 1280 - 6 - 360 = 914. Margins take 12 from each dimension: a height of 500 leaves 488.
// In no_height 40 - 12 - 28 leaves nothing, hence no frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickPanelLayout,
    ::testing::Values(QuickCase{"centred", {0, 24, 1280, 776}, 640, {0, 0}, Rect{460, 30, 360, 604}},
                      QuickCase{"left_edge", {0, 24, 1280, 776}, 0, {0, 0}, Rect{6, 30, 360, 604}},
                      QuickCase{"right_edge", {0, 24, 1280, 776}, 1279, {0, 0}, Rect{914, 30, 360, 604}},
                      QuickCase{"short_area", {0, 0, 1280, 500}, 640, {0, 0}, Rect{460, 6, 360, 488}},
                      QuickCase{"decorated", {0, 0, 1280, 500}, 640, {0, 28}, Rect{460, 6, 360, 488}},
                      QuickCase{"narrow", {10, 0, 200, 800}, 0, {0, 0}, Rect{16, 6, 188, 604}},
                      QuickCase{"no_height", {0, 0, 1280, 40}, 640, {0, 28}, std::nullopt},
                      QuickCase{"no_width", {0, 0, 12, 800}, 0, {0, 0}, std::nullopt}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(CursorScreen, ThePointersScreenElseThePrimaryElseTheFirst) {
  platform::headless::HeadlessScreens screens;
  platform::Screen left{{0, 0, 1280, 800}, {0, 0, 1280, 800}, 1};
  platform::Screen right{{1280, 0, 1920, 1080}, {1280, 0, 1920, 1050}, 1};
  screens.set_screens({left, right}, 1);
  screens.set_pointer({1300, 10});
  EXPECT_EQ(cursor_screen(screens)->screen, right);
  screens.set_pointer({100, 900});  // in the gap below the smaller screen
  EXPECT_EQ(cursor_screen(screens)->screen, right);
  EXPECT_EQ(cursor_screen(screens)->pointer, (platform::Point{100, 900}));
  screens.set_screens({left, right}, std::nullopt);
  // The pointer is still in the gap and there is no primary index now, so the first screen in the
  // list is taken.
  EXPECT_EQ(cursor_screen(screens)->screen, left);
  screens.set_pointer({1280, 0});  // right and bottom edges lie outside a frame
  EXPECT_EQ(cursor_screen(screens)->screen, right);
  screens.set_screens({}, std::nullopt);
  EXPECT_EQ(cursor_screen(screens), std::nullopt);
}

}  // namespace
}  // namespace jorvabel::window::macos
