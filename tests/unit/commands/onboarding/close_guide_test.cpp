/*
 * Closes the permission guide in a headless desktop that has no main window, and checks that the
 * call succeeds without emitting any event.
 */
#include <gtest/gtest.h>

#include <memory>

#include "commands/onboarding/onboarding_commands.h"
#include "platform/headless/desktop.h"
#include "unit/runtime/app_fixture.h"

namespace jorvabel::commands::onboarding {
namespace {

TEST(ClosePermissionGuide, WithoutMainOnlyTheGuideCloses) {
  platform::headless::HeadlessDesktop desktop;
  // Removed before the app is built, so the command finds no main window at any point.
  desktop.windows->remove("main");
  auto events = std::make_shared<testing::RecordedEvents>();
  platform::Platform p;
  p.main_loop = std::make_shared<platform::headless::GlibMainLoop>();
  p.events = events;
  desktop.install(p);
  runtime::App app(std::move(p), {"jorvabel"});
  platform::WindowOptions guide;
  // The guide window has to carry this label for the command to find it.
  guide.label = std::string(kGuideLabel);
  ASSERT_TRUE(desktop.app_windows->build(guide));

  EXPECT_TRUE(close_permission_guide(app, true).has_value());
  EXPECT_TRUE(events->events().empty()) << "no restart is asked for without a main window";
}

}  // namespace
}  // namespace jorvabel::commands::onboarding
