/*
 * Drives PanelLifecycleState directly, with no window or clock. Each blur case prepares the main
 * slot, asks for a token with begin_blur, lets something happen and then asks can_hide whether
 * that token still counts. The last test follows the counters behind the tokens and the separation
 * of the slots.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/lifecycle/panel_lifecycle_state.h"

namespace jorvabel::window::lifecycle {
namespace {

// A run of operations on the main slot and whether the blur started at the
// marked point may still hide the panel afterwards.
struct BlurCase {
  const char* name;
  std::function<void(PanelLifecycleState&)> before;  // up to the blur
  std::function<void(PanelLifecycleState&)> after;   // between the blur and the hide check
  bool token_issued;
  // Not looked at when no token is issued, since the test returns before the hide check.
  bool can_hide;
};

class BlurTokens : public ::testing::TestWithParam<BlurCase> {};

TEST_P(BlurTokens, AHideMayFollowOnlyWhenNothingHappenedSinceTheBlur) {
  PanelLifecycleState s;
  GetParam().before(s);
  auto token = s.begin_blur("main");
  // Has to be an assertion: a token that is missing against expectation must not be dereferenced
  // below.
  ASSERT_EQ(token.has_value(), GetParam().token_issued);
  if (!token) return;
  GetParam().after(s);
  EXPECT_EQ(s.can_hide("main", *token), GetParam().can_hide);
}

auto shown_focused = [](PanelLifecycleState& s) { s.begin_show("main", true); };
auto nothing = [](PanelLifecycleState&) {};

INSTANTIATE_TEST_SUITE_P(
    Runs, BlurTokens,
    ::testing::Values(
        BlurCase{"undisturbed", shown_focused, nothing, true, true},
        BlurCase{"refocused", shown_focused, [](auto& s) { s.mark_focused("main"); }, true, false},
        BlurCase{"shown_again", shown_focused, [](auto& s) { s.begin_show("main", false); }, true, false},
        BlurCase{"hidden", shown_focused, [](auto& s) { s.mark_hidden("main"); }, true, false},
        BlurCase{"second_blur_is_none", shown_focused, [](auto& s) { EXPECT_FALSE(s.begin_blur("main")); }, true, true},
        BlurCase{"quick_changes_apart", shown_focused, [](auto& s) { s.begin_show("quick", true); }, true, true},
        BlurCase{"never_key", [](auto& s) { s.begin_show("main", false); }, nothing, false, false},
        BlurCase{"hidden_panel", nothing, nothing, false, false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(PanelLifecycleState, CountsEveryShowHideAndChangePerSlot) {
  PanelLifecycleState s;
  s.begin_show("main", false);
  s.mark_focused("main");
  auto token = s.begin_blur("main");
  s.mark_hidden("main");
  // The show makes the first count 1. Show, focus and blur make the second 3. The hide then raises
  // both, which gives 2 and 4 and outdates the token.
  EXPECT_EQ(token, (BlurToken{1, 3}));
  EXPECT_EQ(s.get("main"), (Lifecycle{2, 4, PanelPhase::Hidden}));
  s.begin_show("quick", true);
  EXPECT_TRUE(s.is_shown("quick"));
  EXPECT_FALSE(s.is_shown("main"));
  EXPECT_TRUE(s.is_shown("quick"));
  // The quick slot is shown and main is hidden here, so false proves that this label did not reach
  // the quick slot.
  EXPECT_FALSE(s.is_shown("Quick")) << "only the exact label selects the quick slot";
}

}  // namespace
}  // namespace jorvabel::window::lifecycle
