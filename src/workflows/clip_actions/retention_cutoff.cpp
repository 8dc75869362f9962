#include "workflows/clip_actions/retention_cutoff.h"

#include <chrono>
#include <cstdint>
#include <limits>

namespace jorvabel::workflows::clip_actions {

std::optional<support::rfc3339::Timestamp> retention_cutoff(support::rfc3339::Timestamp now,
                                                            std::optional<std::uint32_t> retention_days) {
  if (!retention_days) return std::nullopt;
  using Rep = support::rfc3339::Timestamp::rep;
  constexpr std::uint64_t kNanosPerDay = std::uint64_t{86'400} * 1'000'000'000;
  // Unsigned arithmetic throughout: the day span may exceed INT64_MAX (from
  // about 106,752 days on) while the cutoff still lies in range when `now`
  // is after 1970. The distance from the earliest instant to `now` is below
  // 2^64, so it is exact in 64 unsigned bits, and a span that overflows them
  // is further back than any representable instant.
  std::uint64_t span = 0;
  if (__builtin_mul_overflow(std::uint64_t{*retention_days}, kNanosPerDay, &span)) return std::nullopt;
  const auto now_bits = static_cast<std::uint64_t>(now.time_since_epoch().count());
  const std::uint64_t headroom = now_bits - static_cast<std::uint64_t>(std::numeric_limits<Rep>::min());
  if (span > headroom) return std::nullopt;
  // In range, so the wrapped unsigned difference is the signed result.
  const auto cutoff = static_cast<Rep>(now_bits - span);
  return support::rfc3339::Timestamp(std::chrono::nanoseconds(cutoff));
}

}  // namespace jorvabel::workflows::clip_actions
