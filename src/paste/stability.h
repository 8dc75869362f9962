// Waiting until a condition holds on several polls in a row.
#pragma once

#include <chrono>
#include <functional>

#include "platform/clock.h"

namespace jorvabel::paste {

inline constexpr std::chrono::milliseconds kStabilityPoll{10};

// Polls `probe` (true: a hit) at once and then every 10 ms until it has hit
// `required_hits` times in a row (true, without looking at the clock again)
// or `timeout` has passed since the start (false). A miss starts the count
// over.
bool wait_until_stable(const std::function<bool()>& probe, unsigned required_hits, std::chrono::milliseconds timeout,
                       platform::Clock& clock);

}  // namespace jorvabel::paste
