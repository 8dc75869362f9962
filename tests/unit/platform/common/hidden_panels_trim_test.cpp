/*
 * Hands a trimmer a series of made-up times and panel states and checks at which look it asks for
 * the caches to be dropped. Time comes in as an argument, so a case spanning an hour runs without
 * sleeping. The trimmer remembers earlier looks, which is why the looks of a case are listed in
 * time order and why a case gets its own object.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/common/hidden_panels_trim.h"

namespace jorvabel::platform::common {
namespace {

using namespace std::chrono_literals;

// One look: seconds since the start, whether a panel is shown, and whether
// the caches are to be dropped at that look.
struct Look {
  int second;
  bool shown;
  bool drop;
};

struct TrimCase {
  std::string name;
  std::vector<Look> looks;
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, DropsOnceAfterAMinuteHidden) {
  // Built without an argument, the trimmer uses its default quiet time, which the table pins to a
  // minute: no drop at 59 s, a drop at 60 s.
  HiddenPanelsTrim trim;
  const Clock::TimePoint start{};
  for (const Look& look : GetParam().looks) {
    EXPECT_EQ(trim.observe(start + std::chrono::seconds(look.second), look.shown), look.drop)
        << GetParam().name << " at " << look.second << " s";
  }
}

// The minute counts from the first hidden look after a show, not from the show itself: shown at 50
// and hidden at 55, the panels give no drop at 110 (55 s) but one at 115 (60 s).
INSTANTIATE_TEST_SUITE_P(
    Looks, Trim,
    ::testing::Values(
        TrimCase{"hidden from the start: a minute after the first look, then never again",
                 {{0, false, false}, {59, false, false}, {60, false, true}, {65, false, false}, {600, false, false}}},
        TrimCase{"a show in between starts the minute again",
                 {{0, false, false}, {50, true, false}, {55, false, false}, {110, false, false}, {115, false, true}}},
        TrimCase{"shown all along: never",
                 {{0, true, false}, {60, true, false}, {3600, true, false}}},
        TrimCase{"after a drop, a show and a minute hidden drop again",
                 {{0, false, false}, {60, false, true}, {70, true, false}, {75, false, false}, {134, false, false},
                  {135, false, true}}},
        TrimCase{"a late look after a long sleep drops at once",
                 {{0, false, false}, {3600, false, true}}}),
    [](const ::testing::TestParamInfo<TrimCase>& param) { return "case" + std::to_string(param.index); });

TEST(Trim, TakesItsQuietTime) {
  HiddenPanelsTrim trim(5s);
  const Clock::TimePoint start{};
  EXPECT_FALSE(trim.observe(start, false));
  EXPECT_FALSE(trim.observe(start + 4s, false));
  EXPECT_TRUE(trim.observe(start + 5s, false));
}

}  // namespace
}  // namespace jorvabel::platform::common
