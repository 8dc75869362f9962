/*
 * Checks the time text code in both directions: parse turns text into a UTC Timestamp,
 * normalize_stored rewrites text into the stored form, and three formatters write a Timestamp out.
 * Expected instants are built from calendar values with at(), not with parse, so an error in the
 * parser cannot hide itself. Later tests feed formatter output back into parse, which ties the two
 * directions together. Parsing clamps instants to what a Timestamp can hold, while the stored form
 * works on the text's own year and so reaches from year 0000 to 9999.
 */
#include "support/rfc3339.h"

#include <gtest/gtest.h>

namespace jorvabel::support::rfc3339 {
namespace {

using namespace std::chrono;

// The offset may be negative or close to a full day: 1970-01-01 with -500ms is
// 1969-12-31T23:59:59.5, half a second before the epoch.
Timestamp at(sys_days day, nanoseconds in_day) { return Timestamp(day) + in_day; }

// A positive offset is subtracted to reach UTC and a negative one added: 08:34:05+05:30 and
// 19:04:05-08:00 on the day before are both 03:04:05Z. Fractions of one to nine digits are scaled
// by their place, so ".5" is 500ms and not 5ns.
TEST(Rfc3339, ParsesEveryAcceptedShapeToUtc) {
  const Timestamp base = at(2026y / 1 / 2, 3h + 4min + 5s);
  struct Case {
    std::string text;
    Timestamp expected;
  } cases[] = {
      {"2026-01-02T03:04:05Z", base},
      {"2026-01-02t03:04:05z", base},
      {"2026-01-02T03:04:05+00:00", base},
      {"2026-01-02T03:04:05-00:00", base},
      {"2026-01-02T08:34:05+05:30", base},
      {"2026-01-01T19:04:05-08:00", base},
      {"2026-01-02T03:04:05.5Z", base + 500ms},
      {"2026-01-02T03:04:05.250000Z", base + 250ms},
      {"2026-01-02T03:04:05.123456789Z", base + 123456789ns},
      {"2026-01-02T03:04:05.000001+01:00", base - 1h + 1us},
      {"2024-02-29T00:00:00Z", at(2024y / 2 / 29, 0ns)},
      {"2000-02-29T23:59:59.999999999Z", at(2000y / 2 / 29, 24h - 1ns)},
      {"1969-12-31T23:59:59.5Z", at(1970y / 1 / 1, -500ms)},
      {"2026-01-01T00:30:00+01:00", at(2025y / 12 / 31, 23h + 30min)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse(c.text);
    // Stops before the dereference below, which is undefined on a result that holds an error.
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, c.expected);
  }
}

// Shape and calendar are both checked: 1900 is refused as a leap year because it divides by 100
// but not by 400, whereas 2000-02-29 is accepted above. Nothing may surround the time, not even a
// blank. Second 61 is refused, though second 60 is a valid leap second.
TEST(Rfc3339, RefusesMalformedAndOutOfRangeInput) {
  for (std::string_view text : {
           "",
           "2026-01-02",
           "2026-01-02T03:04:05",             // no offset
           "2026-01-02 03:04:05Z",            // blank instead of T
           "26-01-02T03:04:05Z",              // two-digit year
           "2026-1-02T03:04:05Z",             // one-digit month
           "2026-01-02T03:04:05.Z",           // dot without digits
           "2026-01-02T03:04:05+0100",        // offset without colon
           "2026-01-02T03:04:05+24:00",
           "2026-01-02T03:04:05+01:60",
           "2026-01-02T03:04:05ZZ",
           "2026-01-02T03:04:05Z ",
           " 2026-01-02T03:04:05Z",
           "2026-13-02T03:04:05Z",
           "2026-00-02T03:04:05Z",
           "2026-01-32T03:04:05Z",
           "2026-04-31T03:04:05Z",
           "2025-02-29T03:04:05Z",            // not a leap year
           "1900-02-29T03:04:05Z",
           "2026-01-02T24:00:00Z",
           "2026-01-02T03:60:05Z",
           "2026-01-02T03:04:61Z",
           "2026-01-02T03:04:05.5\xC3\xA9",
       }) {
    SCOPED_TRACE(text);
    auto parsed = parse(text);
    ASSERT_FALSE(parsed.has_value());
    // Callers get a message that names the expected format, whichever part of the text was at
    // fault.
    EXPECT_NE(parsed.error().find("RFC 3339"), std::string::npos) << parsed.error();
  }
}

// A Timestamp counts nanoseconds in 64 bits, so its last instant is 9223372036.854775807 seconds
// after the epoch, in 2262. One nanosecond more must give the same end value instead of wrapping
// round to 1677, and the lower end mirrors this.
TEST(Rfc3339, InstantsBeyondTheRangeAreHeldAtItsEnds) {
  EXPECT_EQ(parse("2262-04-11T23:47:16.854775807Z"), Timestamp::max());
  EXPECT_EQ(parse("2262-04-11T23:47:16.854775808Z"), Timestamp::max());
  EXPECT_EQ(parse("9999-12-31T23:59:60+00:00"), Timestamp::max());
  EXPECT_EQ(parse("1677-09-21T00:12:43.145224192Z"), Timestamp::min());
  EXPECT_EQ(parse("1677-09-21T00:12:43.145224191Z"), Timestamp::min());
  EXPECT_EQ(parse("0000-01-01T00:00:00Z"), Timestamp::min());
}

// Times a wrong clock or another program may have written: the stored form
// keeps their instant whatever the year, so a migration never stops on them.
TEST(Rfc3339, EveryValidTimeHasAStoredForm) {
  struct Case {
    const char* text;
    const char* stored;
  };
  // Fractions are cut to microseconds. A leap second becomes the last microsecond of its minute,
  // also when an offset hides it: 15:59:60.5-08:00 is 23:59:60.5 in UTC. Where the offset would
  // carry the time out of the four-digit years, the nearest end is stored: 23:30-01:00 on the last
  // day of 9999 would fall in year 10000.
  for (const Case& c : {
           Case{"2026-01-02T03:04:05.1234567890123Z", "2026-01-02T03:04:05.123456Z"},
           Case{"2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999999Z"},
           Case{"2016-12-31T15:59:60.5-08:00", "2016-12-31T23:59:59.999999Z"},
           Case{"1500-06-01T12:00:00+02:00", "1500-06-01T10:00:00.000000Z"},
           Case{"0001-01-01T00:00:00Z", "0001-01-01T00:00:00.000000Z"},
           Case{"0000-01-01T00:30:00+01:00", "0000-01-01T00:00:00.000000Z"},
           Case{"9999-12-31T23:30:00-01:00", "9999-12-31T23:59:59.999999Z"},
           Case{"2400-02-29T00:00:00.000001z", "2400-02-29T00:00:00.000001Z"},
       }) {
    const auto stored = normalize_stored(c.text);
    ASSERT_TRUE(stored.has_value()) << c.text << ": " << stored.error();
    EXPECT_EQ(*stored, c.stored) << c.text;
  }
  // At nanosecond precision the leap second is held at the last nanosecond of the minute, so it
  // does not spill into the next day.
  EXPECT_EQ(parse("2016-12-31T23:59:60Z"), parse("2016-12-31T23:59:59.999999999Z"));
  // Digits after the ninth are dropped, not rounded: ...7899 stays ...789.
  EXPECT_EQ(parse("2026-01-02T03:04:05.1234567899Z"), parse("2026-01-02T03:04:05.123456789Z"));
  EXPECT_FALSE(normalize_stored("2026-01-02T03:04:61Z").has_value());
  EXPECT_FALSE(normalize_stored("2026-02-30T03:04:05Z").has_value());
}

// The stored form has six fraction digits whatever the value and cuts off the rest. The wire form
// drops a zero fraction and otherwise takes three, six or nine digits, the fewest that lose
// nothing: 1ms gives ".001" and 1us gives ".000001". The offset form differs from it just in
// ending with "+00:00".
TEST(Rfc3339, ThreeOutputForms) {
  const Timestamp base = at(2026y / 1 / 2, 3h + 4min + 5s);
  struct Case {
    nanoseconds fraction;
    std::string stored, wire, offset;
  } cases[] = {
      {0ns, "2026-01-02T03:04:05.000000Z", "2026-01-02T03:04:05Z", "2026-01-02T03:04:05+00:00"},
      {250ms, "2026-01-02T03:04:05.250000Z", "2026-01-02T03:04:05.250Z", "2026-01-02T03:04:05.250+00:00"},
      {1ms, "2026-01-02T03:04:05.001000Z", "2026-01-02T03:04:05.001Z", "2026-01-02T03:04:05.001+00:00"},
      {123456us, "2026-01-02T03:04:05.123456Z", "2026-01-02T03:04:05.123456Z", "2026-01-02T03:04:05.123456+00:00"},
      {1us, "2026-01-02T03:04:05.000001Z", "2026-01-02T03:04:05.000001Z", "2026-01-02T03:04:05.000001+00:00"},
      {123456789ns, "2026-01-02T03:04:05.123456Z", "2026-01-02T03:04:05.123456789Z",
       "2026-01-02T03:04:05.123456789+00:00"},
      {999999999ns, "2026-01-02T03:04:05.999999Z", "2026-01-02T03:04:05.999999999Z",
       "2026-01-02T03:04:05.999999999+00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(format_stored(base + c.fraction), c.stored);
    EXPECT_EQ(format_wire(base + c.fraction), c.wire);
    EXPECT_EQ(format_offset(base + c.fraction), c.offset);
  }
}

// Before the epoch the count is negative, so seconds must be rounded down: -500ms is second 59
// plus .5, not second 0 minus .5.
TEST(Rfc3339, FormsBeforeTheEpochAndRoundTrip) {
  const Timestamp t = at(1970y / 1 / 1, -500ms);
  EXPECT_EQ(format_stored(t), "1969-12-31T23:59:59.500000Z");
  EXPECT_EQ(format_wire(t), "1969-12-31T23:59:59.500Z");
  // The wire and offset forms keep full nanoseconds, so reading them back gives the same instant.
  // The stored form is left out because it would lose the 1ns.
  for (const Timestamp x : {t, at(2024y / 2 / 29, 13h + 1ns), at(1999y / 12 / 31, 24h - 1us)}) {
    EXPECT_EQ(parse(format_wire(x)), x);
    EXPECT_EQ(parse(format_offset(x)), x);
  }
}

// Fixed width is what makes text order equal time order. With the wire form, "05Z" would sort
// after "05.250Z", since '.' comes before 'Z'.
TEST(Rfc3339, StoredFormSortsChronologicallyAsText) {
  const Timestamp a = at(2026y / 1 / 2, 9h + 999999us);
  const Timestamp b = at(2026y / 1 / 2, 10h);
  EXPECT_LT(format_stored(a), format_stored(b));
}

}  // namespace
}  // namespace jorvabel::support::rfc3339
