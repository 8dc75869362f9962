/*
 * Checks how a retention period in days becomes a cutoff instant: the present minus whole days, or
 * no value when there is no period or the result would fall off the clock. Timestamps are signed
 * 64-bit nanoseconds from 1970, so both the span and the difference can overflow. The boundary
 * rows are computed from kNow and the smallest 64-bit value, and one table-driven test runs them
 * all.
 */
#include "workflows/clip_actions/retention_cutoff.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace jorvabel::workflows::clip_actions {
namespace {

using support::rfc3339::Timestamp;
using std::chrono::nanoseconds;

constexpr std::int64_t kDayNs = std::int64_t{86'400} * 1'000'000'000;

Timestamp at(std::int64_t ns) { return Timestamp(nanoseconds(ns)); }

// 2026-01-01T00:00:00Z.
const Timestamp kNow = at(std::int64_t{1'767'225'600} * 1'000'000'000);
// Whole days between the earliest representable instant and kNow, and what
// is left over (the distance exceeds INT64_MAX, so it is taken unsigned).
const std::uint64_t kDistance = static_cast<std::uint64_t>(kNow.time_since_epoch().count()) -
                                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
// kNow is 20,454 days after 1970 and the earliest instant a little under 106,752 days before it,
// which gives 127,205 whole days. It needs kNow and kDistance defined above it, as they are
// initialised in that order.
const auto kDaysToEarliest = static_cast<std::uint32_t>(kDistance / kDayNs);
// About 85,637 seconds, less than a day, so going back one day more than kDaysToEarliest must
// leave the range.
const auto kLeftOver = static_cast<std::int64_t>(kDistance % kDayNs);

struct CutoffCase {
  const char* name;
  Timestamp now;
  std::optional<std::uint32_t> days;
  std::optional<Timestamp> expected;
};

TEST(RetentionCutoffTest, SubtractsWholeDaysAndRefusesToLeaveTheClock) {
  const Timestamp earliest = Timestamp::min();
  // Rows come in pairs around the limit, one nanosecond or one day apart. 100,000 days are 8.64e18
  // ns, below the 9.22e18 limit, so that row fits from 1970; 4,294,967,295 days are about 3.7e23
  // ns, too many even for an unsigned 64-bit product.
  const CutoffCase cases[] = {
      {"no retention", kNow, std::nullopt, std::nullopt},
      {"30 days", kNow, 30, kNow - std::chrono::days(30)},
      {"0 days", kNow, 0, kNow},
      // Over 106,752 days: the span alone exceeds INT64_MAX nanoseconds.
      {"largest day count that stays in range", kNow, kDaysToEarliest, at(earliest.time_since_epoch().count() + kLeftOver)},
      {"one day more falls before the earliest instant", kNow, kDaysToEarliest + 1, std::nullopt},
      {"cutoff exactly at the earliest instant", at(earliest.time_since_epoch().count() + kDayNs), 1, earliest},
      {"one nanosecond short of a day after the earliest instant",
       at(earliest.time_since_epoch().count() + kDayNs - 1), 1, std::nullopt},
      {"largest 32-bit day count (product overflows)", kNow, 4'294'967'295u, std::nullopt},
      {"large day count before 1970 still fits", at(0), 100'000, at(-100'000 * kDayNs)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(retention_cutoff(c.now, c.days), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace jorvabel::workflows::clip_actions
