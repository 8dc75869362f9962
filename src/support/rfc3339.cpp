#include "support/rfc3339.h"

#include <cstdint>

#include <fmt/format.h>

namespace jorvabel::support::rfc3339 {
namespace {

using std::chrono::nanoseconds;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil); exact for every year an int64 day count can hold.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of days_from_civil.
Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// A cursor over the input that reads fixed-width decimal fields.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;

  bool digits(std::size_t n, unsigned& out) {
    if (pos + n > text.size()) return false;
    unsigned v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      char c = text[pos + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<unsigned>(c - '0');
    }
    pos += n;
    out = v;
    return true;
  }
  bool literal(char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool either(char a, char b) { return literal(a) || literal(b); }
};

// "YYYY-MM-DDTHH:MM:SS" of a UTC instant, and its nanoseconds within the second.
std::pair<std::string, std::int64_t> split(Timestamp t) {
  const auto days = std::chrono::floor<std::chrono::days>(t);
  const auto in_day = t - days;  // 0 <= in_day < 1 day
  const Civil c = civil_from_days(days.time_since_epoch().count());
  const std::int64_t ns_of_day = in_day.count();
  const std::int64_t secs = ns_of_day / 1'000'000'000;
  const std::int64_t ns = ns_of_day % 1'000'000'000;
  std::string head = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", c.year, c.month, c.day, secs / 3600,
                                 secs / 60 % 60, secs % 60);
  return {std::move(head), ns};
}

// The shortest of no fraction, three, six or nine digits that shows `ns` exactly.
std::string short_fraction(std::int64_t ns) {
  if (ns == 0) return {};
  if (ns % 1'000'000 == 0) return fmt::format(".{:03}", ns / 1'000'000);
  if (ns % 1'000 == 0) return fmt::format(".{:06}", ns / 1'000);
  return fmt::format(".{:09}", ns);
}

}  // namespace

Timestamp now() { return std::chrono::time_point_cast<nanoseconds>(std::chrono::system_clock::now()); }

namespace {

// An RFC 3339 time taken apart: whole seconds since the epoch in UTC (any
// four-digit year, any offset) and the nanoseconds within that second.
struct Instant {
  std::int64_t seconds;
  std::int64_t nanoseconds;
};

std::expected<Instant, std::string> read_instant(std::string_view text) {
  auto fail = [&](std::string_view what) {
    return std::unexpected(fmt::format("invalid RFC 3339 time stamp \"{}\": {}", text, what));
  };
  Reader r{text};
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!r.digits(4, year) || !r.literal('-') || !r.digits(2, month) || !r.literal('-') || !r.digits(2, day)) {
    return fail("expected a date YYYY-MM-DD");
  }
  if (!r.either('T', 't')) return fail("expected 'T' after the date");
  if (!r.digits(2, hour) || !r.literal(':') || !r.digits(2, minute) || !r.literal(':') || !r.digits(2, second)) {
    return fail("expected a time HH:MM:SS");
  }
  std::int64_t fraction_ns = 0;
  if (r.literal('.')) {
    // Any number of digits; those past the ninth (below a nanosecond) are
    // dropped, as the stored form drops those past the sixth.
    std::size_t count = 0;
    while (r.pos < text.size() && text[r.pos] >= '0' && text[r.pos] <= '9') {
      if (++count <= 9) fraction_ns = fraction_ns * 10 + (text[r.pos] - '0');
      ++r.pos;
    }
    if (count == 0) return fail("expected fraction digits after '.'");
    for (std::size_t i = count; i < 9; ++i) fraction_ns *= 10;
  }
  std::int64_t offset_minutes = 0;
  if (!r.either('Z', 'z')) {
    int sign = 0;
    if (r.literal('+')) {
      sign = 1;
    } else if (r.literal('-')) {
      sign = -1;
    } else {
      return fail("expected 'Z' or an offset +HH:MM / -HH:MM");
    }
    unsigned oh = 0, om = 0;
    if (!r.digits(2, oh) || !r.literal(':') || !r.digits(2, om)) return fail("expected an offset +HH:MM / -HH:MM");
    if (oh > 23 || om > 59) return fail("offset out of range");
    offset_minutes = sign * static_cast<std::int64_t>(oh * 60 + om);
  }
  if (r.pos != text.size()) return fail("unexpected characters after the time stamp");

  if (month < 1 || month > 12) return fail("month out of range");
  if (day < 1 || day > days_in_month(year, month)) return fail("day out of range");
  if (hour > 23) return fail("hour out of range");
  if (minute > 59) return fail("minute out of range");
  if (second > 60) return fail("second out of range");
  if (second == 60) {
    // A leap second: this clock has none, so it is the last instant of its
    // minute, which keeps the order of times (and of their stored texts).
    second = 59;
    fraction_ns = 999'999'999;
  }
  const std::int64_t seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
                               offset_minutes * 60;
  return Instant{seconds, fraction_ns};
}

}  // namespace

std::expected<Timestamp, std::string> parse(std::string_view text) {
  auto instant = read_instant(text);
  if (!instant) return std::unexpected(instant.error());
  // Before the epoch the fraction is folded into the seconds first, so the
  // earliest representable instants do not overflow on the way.
  std::int64_t secs = instant->seconds;
  std::int64_t frac = instant->nanoseconds;
  if (secs < 0 && frac > 0) {
    secs += 1;
    frac -= 1'000'000'000;
  }
  std::int64_t whole = 0;
  std::int64_t total = 0;
  if (__builtin_mul_overflow(secs, std::int64_t{1'000'000'000}, &whole) ||
      __builtin_add_overflow(whole, frac, &total)) {
    // Outside 1677-2262: the nearest end of the range (a stored time keeps
    // its own text; only the value in memory is held at the end).
    return secs < 0 ? Timestamp::min() : Timestamp::max();
  }
  return Timestamp(nanoseconds(total));
}

std::expected<std::string, std::string> normalize_stored(std::string_view text) {
  auto instant = read_instant(text);
  if (!instant) return std::unexpected(instant.error());
  // An offset can carry 0000-01-01 or 9999-12-31 across the four-digit years
  // the stored form has; such a time is held at that end.
  constexpr std::int64_t kFirst = -62'167'219'200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253'402'300'799;   // 9999-12-31T23:59:59Z
  std::int64_t seconds = instant->seconds;
  std::int64_t micros = instant->nanoseconds / 1000;
  if (seconds < kFirst) {
    seconds = kFirst;
    micros = 0;
  } else if (seconds > kLast) {
    seconds = kLast;
    micros = 999'999;
  }
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86'399) / 86'400;
  const std::int64_t in_day = seconds - days * 86'400;
  const Civil c = civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", c.year, c.month, c.day, in_day / 3600,
                     in_day / 60 % 60, in_day % 60, micros);
}

std::string format_stored(Timestamp t) {
  auto [head, ns] = split(t);
  return fmt::format("{}.{:06}Z", head, ns / 1000);
}

std::string format_wire(Timestamp t) {
  auto [head, ns] = split(t);
  return head + short_fraction(ns) + "Z";
}

std::string format_offset(Timestamp t) {
  auto [head, ns] = split(t);
  return head + short_fraction(ns) + "+00:00";
}

}  // namespace jorvabel::support::rfc3339
