/*
 * Runs the panel functions against the headless desktop and checks what is left behind: window
 * visibility, lifecycle phase, paste target, sent events and log lines. The test's thread is the
 * main thread, so posted work waits until run_until or advance_debounce pumps the loop. Timed
 * behaviour follows one pattern: await_sleepers confirms that the background job is asleep, the
 * manual clock is moved, and the loop is pumped so that the job's re-check can run. Moving the
 * clock before the job sleeps would leave it waiting for time that has already passed.
 */
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "unit/window/panel_fixture.h"
#include "window/macos/on_main.h"

namespace jorvabel::window {
namespace {

using lifecycle::PanelPhase;
using window_testing::kDefaultRequest;
using window_testing::PanelFixture;
using namespace std::chrono_literals;

TEST(PanelShow, TakesThePasteTargetOnlyWhenNoPanelWasShownAndAdvancesTheGenerationEveryTime) {
  PanelFixture f;
  f.desktop.workspace->set_frontmost(platform::FrontWindow{4242, 17});
  show(*f.app, "main");
  // No panel was shown before this call, so the front window becomes the target. The later quick
  // show finds main on screen and keeps 4242, though 777 is in front by then.
  EXPECT_EQ(f.state->paste_controller.target(), (paste::PasteTarget{4242, 17}));
  f.desktop.workspace->set_frontmost(platform::FrontWindow{777, 18});
  show(*f.app, "quick");
  EXPECT_EQ(f.state->paste_controller.target(), (paste::PasteTarget{4242, 17})) << "second panel keeps the target";
  EXPECT_EQ(f.state->paste_controller.generation(), 2u);
  // Both panels have to go first, since a show with a panel still up would keep the old target and
  // the last check would prove nothing.
  ASSERT_TRUE(hide_panel(*f.app, "main", HideReason::Escape));
  ASSERT_TRUE(hide_panel(*f.app, "quick", HideReason::Escape));
  f.desktop.workspace->set_frontmost(platform::FrontWindow{f.desktop.workspace->own_pid(), 1});
  show(*f.app, "quick");
  EXPECT_EQ(f.state->paste_controller.target(), std::nullopt) << "this program in front";
}

TEST(PanelShow, PlacesFocusesAndAnnouncesEachPanel) {
  PanelFixture f;
  show_panel(*f.app);
  show(*f.app, "quick", platform::Point{5, 5});
  EXPECT_TRUE(f.visible("main"));
  EXPECT_TRUE(f.desktop.windows->window("quick")->is_key());
  EXPECT_EQ(f.phase("quick"), PanelPhase::Focused);
  EXPECT_EQ(f.sent(), (std::vector<std::pair<std::string, std::string>>{kDefaultRequest, {"quick_panel_shown", "null"}}));
  EXPECT_EQ(f.desktop.windows->headless("main")->snapshot().collection_behavior, 257u);
  EXPECT_TRUE(f.logged("show_panel: label=main, key=true, app_active=true"));
}

TEST(PanelShow, AMissingWindowChangesNothingButTheGeneration) {
  PanelFixture f;
  f.desktop.windows->remove("quick");
  show(*f.app, "quick");
  EXPECT_TRUE(f.logged("show_panel: quick window is unavailable"));
  // The slot still equals a default one, so the failed show was not counted as a show.
  EXPECT_EQ(f.lifecycle->get("quick"), lifecycle::Lifecycle{});
  EXPECT_EQ(f.state->paste_controller.generation(), 1u);
  EXPECT_TRUE(f.sent().empty());
}

TEST(PanelShow, APanelThatIsNotGrantedTheFocusStaysShowingAndIgnoresFocusLoss) {
  PanelFixture f;
  f.desktop.windows->headless("main")->failures().fail("make_key", "focus refused");
  show(*f.app, "main");
  EXPECT_EQ(f.phase("main"), PanelPhase::Showing);
  f.await_sleepers(1);  // the wait for the focus
  f.desktop.windows->set_focus("main", false);
  // The single sleeper is the focus wait started by the show. A debounce would have made it two.
  EXPECT_EQ(f.clock->sleepers(), 1) << "no debounce for a panel that never had the focus";
  EXPECT_EQ(f.phase("main"), PanelPhase::Showing);
  EXPECT_TRUE(f.visible("main"));
}

// The window manager grants the focus some time after the map: the show
// warns only when it has not come by the end of the wait.
struct FocusWaitCase {
  const char* name;
  // Measured on the manual clock from the moment the focus wait has begun.
  std::chrono::milliseconds focus_after;  // when the focus-in arrives; 0: never
  bool hide_meanwhile;
  bool warned;
  PanelPhase phase;
};

class FocusWait : public ::testing::TestWithParam<FocusWaitCase> {};

TEST_P(FocusWait, WarnsOnlyWhenTheFocusHasNotArrivedWithinTheWait) {
  constexpr std::string_view kWarning = "show_panel: native panel did not acquire keyboard focus";
  const auto& c = GetParam();
  PanelFixture f;
  // The show's own request for the focus fails, which leaves the panel in Showing and lets the
  // case decide when the focus arrives.
  f.desktop.windows->headless("main")->failures().fail("make_key", "not yet");
  show(*f.app, "main");
  f.await_sleepers(1);
  EXPECT_FALSE(f.logged(kWarning)) << "warned before the wait";
  if (c.focus_after.count() > 0) {
    f.clock->advance(c.focus_after);
    f.desktop.windows->set_focus("main", true);
  }
  if (c.hide_meanwhile) {
    ASSERT_TRUE(hide_panel(*f.app, "main", HideReason::Escape));
  }
  // Moves the clock by what is left, so that each case ends exactly at kFocusWait. With 120 ms
  // already spent it adds kFocusWait - 120 ms, and with 0 the whole wait. The 1 is the job that
  // wakes and posts its check.
  f.advance_debounce(kFocusWait - c.focus_after, 1);
  EXPECT_EQ(f.logged(kWarning), c.warned);
  EXPECT_EQ(f.phase("main"), c.phase);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusWait,
    ::testing::Values(FocusWaitCase{"NeverFocused", 0ms, false, true, PanelPhase::Showing},
                      FocusWaitCase{"FocusedAfter120ms", 120ms, false, false, PanelPhase::Focused},
                      FocusWaitCase{"FocusedJustBeforeTheEnd", 299ms, false, false, PanelPhase::Focused},
                      FocusWaitCase{"HiddenBeforeTheEnd", 0ms, true, false, PanelPhase::Hidden}),
    [](const ::testing::TestParamInfo<FocusWaitCase>& param) { return std::string(param.param.name); });

TEST(PanelShow, FallsBackToTheShellPlacementWhenNoScreenIsKnown) {
  PanelFixture f;
  platform::Screen monitor{{0, 0, 1000, 700}, {0, 30, 1000, 670}, 2.0};
  f.desktop.screens->set_screens({}, std::nullopt);
  show(*f.app, "main");
  EXPECT_TRUE(f.logged("layout_main_panel: no screen is available"));
  EXPECT_TRUE(f.logged("show_panel: falling back to the current main panel layout"));
  EXPECT_TRUE(f.visible("main"));
  // With a monitor again, the fallback sizes the window from its full size.
  ASSERT_TRUE(hide_panel(*f.app, "main", HideReason::Escape));
  f.desktop.screens->set_screens({monitor}, std::nullopt);
  f.desktop.screens->set_pointer({-50, -50});
  f.desktop.windows->headless("main")->failures().fail("current_monitor", "x");
  show(*f.app, "main");  // cursor falls to the first screen: the layout works
  // The work area starts at y = 30 and is 670 high, so y = 30 + (670 - 640) / 2 = 45 and x = (1000
  // - 840) / 2 = 80. The full height of 700 would have given 30.
  EXPECT_EQ(f.desktop.windows->window("main")->frame(), (platform::Rect{80, 45, 840, 640}));
}

// The debounce, step by step on the manual clock.
TEST(BlurDebounce, HidesAFocusedPanelAfter180Milliseconds) {
  PanelFixture f;
  show_panel(*f.app);
  f.desktop.windows->set_focus("main", false);
  EXPECT_EQ(f.phase("main"), PanelPhase::Blurring);
  f.await_sleepers(1);
  f.clock->advance(179ms);
  // Jobs run in the order they were posted, so this pump also runs anything queued before its own
  // check. The panel staying visible shows that 179 ms is not enough.
  EXPECT_TRUE(f.run_until([] { return true; }));
  EXPECT_TRUE(f.visible("main"));
  // The last millisecond completes the 180, wakes the one sleeping job and runs the re-check that
  // hides the panel.
  f.advance_debounce(1ms, 1);
  EXPECT_FALSE(f.visible("main"));
  EXPECT_EQ(f.phase("main"), PanelPhase::Hidden);
  EXPECT_TRUE(f.logged("panel remained unfocused after debounce"));
  EXPECT_TRUE(f.logged("main panel hidden (Blur)"));
}

struct MeanwhileCase {
  const char* name;
  std::function<void(PanelFixture&)> meanwhile;
  // Says whether the debounce hid the panel. The test expects the Blur log line exactly when this
  // is true.
  bool hidden;
  PanelPhase phase;
};

class BlurMeanwhile : public ::testing::TestWithParam<MeanwhileCase> {};

TEST_P(BlurMeanwhile, KeepsThePanelWhenSomethingHappenedBeforeTheDebounceEnded) {
  PanelFixture f;
  show_panel(*f.app);
  f.desktop.windows->set_focus("main", false);
  f.await_sleepers(1);
  f.clock->advance(50ms);
  GetParam().meanwhile(f);
  // 50 ms have passed already and 130 more reach the 180 of the debounce, so the re-check runs
  // after the change made by the case.
  f.advance_debounce(130ms, 1);
  EXPECT_EQ(!f.visible("main"), GetParam().hidden);
  EXPECT_EQ(f.phase("main"), GetParam().phase);
  EXPECT_EQ(f.logged("main panel hidden (Blur)"), GetParam().hidden);
}

// Two of the kept cases end in Blurring: the panel is spared because the preview has the focus or
// its visibility cannot be read, but it did not regain the focus itself. In focused_silently the
// phase ends in Focused although no event reported it, so the re-check also corrects the slot.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlurMeanwhile,
    ::testing::Values(
        MeanwhileCase{"nothing", [](PanelFixture&) {}, true, PanelPhase::Hidden},
        MeanwhileCase{"focus_back", [](PanelFixture& f) { f.desktop.windows->set_focus("main", true); }, false,
                      PanelPhase::Focused},
        MeanwhileCase{"shown_again", [](PanelFixture& f) { show(*f.app, "main"); }, false, PanelPhase::Focused},
        // The re-check finds the window focused without a focus event.
        MeanwhileCase{"focused_silently",
                      [](PanelFixture& f) { f.desktop.windows->window("main")->show_and_make_key(); }, false,
                      PanelPhase::Focused},
        MeanwhileCase{"preview_took_focus",
                      [](PanelFixture& f) {
                        f.desktop.preview_window->show();
                        f.desktop.preview_window->set_focused(true);
                      },
                      false, PanelPhase::Blurring},
        MeanwhileCase{"visibility_unknown",
                      [](PanelFixture& f) { f.desktop.windows->headless("main")->failures().fail("is_visible", "x"); },
                      false, PanelPhase::Blurring}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(PanelHide, ALabelWithoutAPanelFailsAndLeavesItsSlot) {
  PanelFixture f;
  f.desktop.windows->remove("quick");
  // Taken before the attempt, so that the comparison at the end catches a hide that was recorded
  // for a window that does not exist.
  auto before = f.lifecycle->get("quick");
  auto hidden = hide_panel(*f.app, "quick", HideReason::Escape);
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error(), error::AppError::platform("failed to receive message"));
  EXPECT_EQ(f.lifecycle->get("quick"), before);
}

TEST(PanelHide, AHideThatDoesNotTakeLeavesTheSlotShownAndThePreviewFlag) {
  PanelFixture f;
  show(*f.app, "quick");
  f.preview->open = true;
  // Makes the native hide fail. Slot and preview flag must then stay as they were, so that the
  // same call can be tried again once the failure is lifted.
  f.desktop.windows->headless("quick")->failures().fail("order_out", "stuck");
  EXPECT_FALSE(hide_panel(*f.app, "quick", HideReason::Escape));
  EXPECT_TRUE(f.lifecycle->is_shown("quick"));
  EXPECT_TRUE(f.preview->open);
  f.desktop.windows->headless("quick")->failures().unfail("order_out");
  f.desktop.preview_window->show();
  EXPECT_TRUE(hide_panel(*f.app, "quick", HideReason::Escape));
  EXPECT_FALSE(f.preview->open);
  // Pumps the loop while checking, so the preview may be hidden by a job that runs after
  // hide_panel has returned.
  EXPECT_TRUE(f.run_until([&] { return !f.desktop.preview_window->is_visible(); })) << "the preview goes too";
  EXPECT_TRUE(f.logged("quick panel hidden (Escape)"));
}

TEST(PanelHide, ABackgroundHideWhileTheMainThreadIsBlockedTimesOutAndNeverHappens) {
  PanelFixture f;
  show_panel(*f.app);
  std::promise<void> release;
  auto released = release.get_future().share();
  // Queued ahead of the hide, so the main thread is held here and cannot reach that job.
  ASSERT_TRUE(f.app->post([released] { released.wait(); }));
  auto caller = std::async(std::launch::async, [&] {
    auto r = hide_panel(*f.app, "main", HideReason::Paste);
    // Must follow hide_panel. Releasing the main thread sooner would let the hide run in time.
    release.set_value();
    return r;
  });
  // The check is queued behind the blocking job, so this returns only after the caller has given
  // up.
  EXPECT_TRUE(f.run_until([] { return true; }));
  auto hidden = caller.get();
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error(), error::AppError::platform("failed to receive message"));
  EXPECT_TRUE(f.visible("main"));
  EXPECT_FALSE(f.logged("main panel hidden (Paste)"));
}

TEST(Toggles, TheHotkeyExpandsTheQuickPanelWithItsSelection) {
  PanelFixture f;
  show(*f.app, "quick");
  f.quick_selection->set("X");
  toggle_panel(*f.app);
  EXPECT_FALSE(f.visible("quick"));
  EXPECT_TRUE(f.visible("main"));
  EXPECT_TRUE(f.logged("quick panel hidden (Shortcut)"));
  // The quick panel's selection travels in the request as selectedId, which is how the main panel
  // learns what to select.
  EXPECT_EQ(f.sent().back(), (std::pair<std::string, std::string>{
                                 "main_panel_shown", R"({"selectedId":"X","settings":false,"permissionGuide":false})"}));
  toggle_panel(*f.app);
  EXPECT_FALSE(f.visible("main"));
  EXPECT_TRUE(f.logged("main panel hidden (Shortcut)"));
  toggle_panel(*f.app);
  EXPECT_TRUE(f.visible("main"));
  // After a hide in between, the next show sends the default request, so X is not carried over a
  // second time.
  EXPECT_EQ(f.sent().back(), kDefaultRequest);
}

TEST(Toggles, TheStatusItemTogglesOnePanel) {
  PanelFixture f;
  toggle_from_tray(*f.app, "quick", platform::Point{10, 10});
  EXPECT_TRUE(f.visible("quick"));
  EXPECT_EQ(f.sent(), (std::vector<std::pair<std::string, std::string>>{{"quick_panel_shown", "null"}}));
  toggle_from_tray(*f.app, "quick", std::nullopt);
  EXPECT_FALSE(f.visible("quick"));
  toggle_from_tray(*f.app, "main", std::nullopt);
  EXPECT_TRUE(f.visible("main"));
  EXPECT_EQ(f.sent().back(), kDefaultRequest);
}

TEST(Dismissal, AClickElsewhereOrLosingActiveHidesEveryShownPanel) {
  // Each way gets its own fixture, because the first one already hides both panels.
  for (bool by_click : {true, false}) {
    PanelFixture f;
    show(*f.app, "main");
    show(*f.app, "quick");
    if (by_click) {
      EXPECT_TRUE(f.desktop.activation->outside_click());
    } else {
      EXPECT_TRUE(f.desktop.activation->deactivate());
    }
    EXPECT_FALSE(f.visible("main"));
    EXPECT_FALSE(f.visible("quick"));
    EXPECT_TRUE(f.logged("main panel hidden (Blur)"));
    EXPECT_TRUE(f.logged("quick panel hidden (Blur)"));
  }
}

TEST(Dismissal, WithoutAClickWatcherTheResignActiveWatcherStillDismisses) {
  PanelFixture f;
  // Set before the show, because the watcher is asked for while the panel is being shown.
  f.desktop.activation->failures().fail("watch_outside_clicks", "no XInput2");
  show(*f.app, "main");
  EXPECT_TRUE(f.logged("external-click monitor unavailable"));
  // False means that no click watcher was there to be told, so the hide below is the work of the
  // other watcher.
  EXPECT_FALSE(f.desktop.activation->outside_click());
  EXPECT_TRUE(f.desktop.activation->deactivate());
  EXPECT_FALSE(f.visible("main"));
}

TEST(StartupFailureMode, ShowsNothingAndRefusesHides) {
  PanelFixture f(false);
  show_panel(*f.app);
  // Reports success although nothing is shown, unlike hide_panel below, which answers an error in
  // the same condition.
  EXPECT_TRUE(open_full_panel(*f.app, "X", true, false));
  toggle_panel(*f.app);
  toggle_from_tray(*f.app, "quick", std::nullopt);
  // A focus event has to be harmless too, since the fixture wires the handlers even when the
  // states are not registered.
  handle_focus_event(*f.app, "main", false);
  EXPECT_FALSE(f.visible("main"));
  EXPECT_FALSE(f.visible("quick"));
  EXPECT_TRUE(f.sent().empty());
  auto hidden = hide_panel(*f.app, "main", HideReason::Escape);
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error().code(), "PLATFORM_ERROR");
}

TEST(SecondLaunch, PostsTheShowAndReturnsAtOnce) {
  PanelFixture f;
  show_panel_on_main_thread(*f.app);
  // The call is made on the main thread and still does not show the panel, so the work was posted
  // and not run inline.
  EXPECT_FALSE(f.visible("main"));
  EXPECT_TRUE(f.run_until([&] { return f.visible("main"); }));
  EXPECT_EQ(f.sent(), (std::vector<std::pair<std::string, std::string>>{kDefaultRequest}));
}

}  // namespace
}  // namespace jorvabel::window
