// RFC 3339 date-times: parsing with any offset, and the three output forms
// the store and the front end use.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace jorvabel::support::rfc3339 {

// A UTC instant with nanosecond resolution (representable from 1677 to 2262).
using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

Timestamp now();

// Parses "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)" ('T'/'Z' in either case)
// and converts it to UTC. Every RFC 3339 time is accepted: fraction digits
// past the ninth are dropped, a leap second ":60" is the last nanosecond of
// its minute, and an instant outside Timestamp's years (1677-2262) is held at
// the nearer end of the range. The error text says what is wrong with text
// that is not RFC 3339 (out-of-range fields included).
std::expected<Timestamp, std::string> parse(std::string_view text);

// Any RFC 3339 time as the stored form ("YYYY-MM-DDTHH:MM:SS.ffffffZ", UTC),
// computed without Timestamp, so years 0000-9999 keep their instant. A leap
// second reads as above; a time an offset carries before 0000-01-01 or after
// 9999-12-31 in UTC is held at that end. Errors as parse.
std::expected<std::string, std::string> normalize_stored(std::string_view text);

// Stored form: UTC, exactly six fraction digits, "Z" ("2026-01-02T03:04:05.000000Z").
// Sub-microsecond parts are truncated.
std::string format_stored(Timestamp t);

// Front-end form: no fraction when it is zero, else three digits on a whole
// millisecond, six on a whole microsecond, nine otherwise; then "Z".
std::string format_wire(Timestamp t);

// "+00:00" form: as format_wire but ending in "+00:00" instead of "Z".
std::string format_offset(Timestamp t);

}  // namespace jorvabel::support::rfc3339
