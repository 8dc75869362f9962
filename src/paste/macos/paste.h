// Bringing the paste target back to the front and posting the paste chord
// into it. Log target "jorvabel_lib::paste::macos".
#pragma once

#include <cstdint>

#include "paste/outcome.h"
#include "paste/paste_controller.h"
#include "runtime/app.h"

namespace jorvabel::paste::macos {

inline constexpr unsigned kStableHits = 3;
inline constexpr std::chrono::milliseconds kStableTimeout{500};
inline constexpr std::chrono::milliseconds kPauseBeforeKeys{60};

// Runs on a blocking-pool thread; the activation and the key posting run on
// the main thread through the bridge. `snapshot` is the panel generation
// the paste started with: a panel shown since makes the paste give up at
// its next check. Frontmost "none" counts like this process in front: after
// our panel hides, many window managers leave no window active for a moment.
// `chord` is the keystroke posted (paste/chord.h decides it by the target).
PasteOutcome paste(runtime::App& app, const PasteController& controller, PasteTarget target, std::uint64_t snapshot,
                   platform::PasteChord chord);

}  // namespace jorvabel::paste::macos
