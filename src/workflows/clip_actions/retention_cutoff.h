// The age limit of retention: the instant before which a non-favourite clip
// counts as expired.
#pragma once

#include <cstdint>
#include <optional>

#include "support/rfc3339.h"

namespace jorvabel::workflows::clip_actions {

// `now` minus `retention_days` × 86,400 s; none when `retention_days` is none.
// A stored setting can hold any 32-bit day count, and a cutoff that falls
// before the earliest representable instant (about 1677) means no clip can be
// that old, so it is answered as none (no age limit) instead of wrapping round
// to a time in the future that would expire every clip.
std::optional<support::rfc3339::Timestamp> retention_cutoff(support::rfc3339::Timestamp now,
                                                            std::optional<std::uint32_t> retention_days);

}  // namespace jorvabel::workflows::clip_actions
