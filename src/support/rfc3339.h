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

// Parses "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)" ('T'/'Z' in either case,
// up to 9 fraction digits) and converts it to UTC. The error text says what
// is wrong; out-of-range fields and instants outside Timestamp are errors.
std::expected<Timestamp, std::string> parse(std::string_view text);

// Stored form: UTC, exactly six fraction digits, "Z" ("2026-01-02T03:04:05.000000Z").
// Sub-microsecond parts are truncated.
std::string format_stored(Timestamp t);

// Front-end form: no fraction when it is zero, else three digits on a whole
// millisecond, six on a whole microsecond, nine otherwise; then "Z".
std::string format_wire(Timestamp t);

// "+00:00" form: as format_wire but ending in "+00:00" instead of "Z".
std::string format_offset(Timestamp t);

}  // namespace jorvabel::support::rfc3339
