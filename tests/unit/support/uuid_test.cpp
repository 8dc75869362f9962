/*
 * Checks the making and the reading of UUID text. New ids are version 7: 48 bits of Unix
 * milliseconds come first, so ids sort by time, and random bits follow. The tests read that time
 * field back out of the text, and a shared helper checks the layout of made ids. Two text checks
 * are covered as well, a strict one and one that accepts other spellings and reduces them to bare
 * digits.
 */
#include "support/uuid.h"

#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>

namespace jorvabel::support::uuid {
namespace {

using namespace std::chrono;

// With hyphens after 8, 12, 16 and 20 digits, index 14 is the version digit and index 19 the
// variant digit. The length has to be asserted first, or the indexing could run past the end.
void expect_version7(const std::string& id) {
  ASSERT_TRUE(is_uuid_text(id)) << id;
  EXPECT_EQ(id[14], '7') << id;
  EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
  for (char c : id) EXPECT_FALSE(c >= 'A' && c <= 'F') << id;
}

// The time field alone cannot order ids made within one millisecond, so this fails unless new_v7
// also counts upwards inside it.
TEST(Uuid, NewIdsAreVersion7AndSortInTheOrderMade) {
  // Thousands of ids fall within a few milliseconds, so most share one.
  constexpr int kCount = 20000;
  // Empty text sorts before any id, so the first comparison holds.
  std::string previous;
  std::set<std::string> seen;
  for (int i = 0; i < kCount; ++i) {
    std::string id = new_v7();
    expect_version7(id);
    ASSERT_LT(previous, id);
    seen.insert(id);
    // The move has to come after the insert, which still needs the id's text.
    previous = std::move(id);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCount));
}

TEST(Uuid, TimeFieldHoldsTheMilliseconds) {
  // The 999us must be cut off: the field holds .678 and is not rounded up to .679.
  const rfc3339::Timestamp t = rfc3339::Timestamp(sys_days{2026y / 1 / 2}) + 3h + 4min + 5s + 678ms + 999us;
  const std::uint64_t ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  const std::string id = v7_at(t);
  expect_version7(id);
  // The field spans the first hyphen, so its 8 and 4 digits are joined to 12, padded with zeros.
  EXPECT_EQ(id.substr(0, 8) + id.substr(9, 4), fmt::format("{:012x}", ms));
  EXPECT_NE(v7_at(t), v7_at(t));  // random after the time field
  // A time before the epoch is held at zero; a negative count would otherwise show as a huge time.
  EXPECT_EQ(v7_at(rfc3339::Timestamp(-1s)).substr(0, 13), "00000000-0000");
}

TEST(Uuid, NewIdsCarryTheCurrentTime) {
  const auto before = duration_cast<milliseconds>(rfc3339::now().time_since_epoch()).count();
  const std::string id = new_v7();
  const auto after = duration_cast<milliseconds>(rfc3339::now().time_since_epoch()).count();
  const auto ms = static_cast<std::int64_t>(std::stoull(id.substr(0, 8) + id.substr(9, 4), nullptr, 16));
  // An earlier test may have pushed the counter a millisecond ahead.
  EXPECT_GE(ms, before);
  EXPECT_LE(ms, after + 1);
}

// Strict means 36 characters with hyphens in place. Upper case passes, and so does a version other
// than 7.
TEST(Uuid, TextCheck) {
  struct Case {
    std::string_view text;
    bool ok;
  } cases[] = {
      {"0192f0c4-7b7e-7a3c-9d4e-0123456789ab", true},
      {"0192F0C4-7B7E-7A3C-9D4E-0123456789AB", true},
      {"00000000-0000-4000-8000-000000000000", true},
      {"0192f0c47b7e7a3c9d4e0123456789ab", false},
      {"0192f0c4-7b7e-7a3c-9d4e-0123456789a", false},
      {"0192f0c4-7b7e-7a3c-9d4e-0123456789abc", false},
      {"0192f0c4_7b7e-7a3c-9d4e-0123456789ab", false},
      {"0192f0c4-7b7e-7a3c-9d4e-0123456789ag", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_uuid_text(c.text), c.ok) << c.text;
}

// Bare digits, braces and the URN prefix are accepted one at a time: braces need the hyphenated
// form, and they do not combine with the prefix.
TEST(Uuid, TextCheckInAnyForm) {
  struct Case {
    std::string_view text;
    bool ok;
  } cases[] = {
      {"0192f0c4-7b7e-7a3c-9d4e-0123456789ab", true},
      {"0192F0C47B7E7A3C9D4E0123456789AB", true},
      {"{0192f0c4-7b7e-7a3c-9d4e-0123456789ab}", true},
      {"urn:uuid:0192f0c4-7b7e-7a3c-9d4e-0123456789ab", true},
      {"0192f0c47b7e7a3c9d4e0123456789ag", false},
      {"{0192f0c4-7b7e-7a3c-9d4e-0123456789ab", false},
      {"{0192f0c47b7e7a3c9d4e0123456789ab}", false},
      {"urn:uuid:{0192f0c4-7b7e-7a3c-9d4e-0123456789ab}", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_uuid_in_any_form(c.text), c.ok) << c.text;
    // Every spelling of the one UUID has the same value.
    EXPECT_EQ(value_digits(c.text), c.ok ? std::optional<std::string>("0192f0c47b7e7a3c9d4e0123456789ab") : std::nullopt)
        << c.text;
  }
}

}  // namespace
}  // namespace jorvabel::support::uuid
