// Per-panel show and blur bookkeeping. Each panel ("main", "quick") has one
// slot behind its own mutex; every operation works on exactly one slot for
// the length of the call. A focus loss hides a panel only after a debounce,
// and only when nothing happened to the panel meanwhile: every show, hide
// and focus gain moves `revision`, which the blur's token remembers.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace jorvabel::window::lifecycle {

enum class PanelPhase : std::uint8_t {
  Hidden = 0,
  Showing = 1,   // ordered front, not yet key
  Focused = 2,   // the panel is key
  Blurring = 3,  // focus lost, hide pending
};

// "Hidden", "Showing", "Focused", "Blurring".
std::string_view name(PanelPhase phase);

struct Lifecycle {
  std::uint64_t show_epoch = 0;  // +1 on every show and every hide
  std::uint64_t revision = 0;    // +1 on every change of the slot
  PanelPhase phase = PanelPhase::Hidden;
  bool operator==(const Lifecycle&) const = default;
};

// Handed out when a blur starts; a later hide may proceed only while both
// counters are unchanged.
struct BlurToken {
  std::uint64_t show_epoch = 0;
  std::uint64_t revision = 0;
  bool operator==(const BlurToken&) const = default;
};

class PanelLifecycleState {
 public:
  // Both slots hidden, counters 0. The label "quick" (exactly) selects the
  // quick slot; every other label the main slot.
  PanelLifecycleState() = default;
  PanelLifecycleState(const PanelLifecycleState&) = delete;
  PanelLifecycleState& operator=(const PanelLifecycleState&) = delete;

  // Epoch and revision +1; Focused when the window was focused already, else Showing.
  void begin_show(std::string_view label, bool was_focused);
  // Revision +1; Focused.
  void mark_focused(std::string_view label);
  // Epoch and revision +1; Hidden.
  void mark_hidden(std::string_view label);
  // Only from Focused: Blurring, revision +1, and the token after the
  // change. Any other phase: nothing changes, none.
  std::optional<BlurToken> begin_blur(std::string_view label);
  // True exactly when the slot is Blurring with the token's counters.
  bool can_hide(std::string_view label, BlurToken token) const;
  // True unless Hidden.
  bool is_shown(std::string_view label) const;
  Lifecycle get(std::string_view label) const;

  // True for the first caller only. The dismissal watchers are installed
  // once for the life of the process, which this state shares.
  bool claim_watcher_installation() { return !watchers_claimed_.exchange(true); }

 private:
  struct Slot {
    mutable std::mutex mutex;
    Lifecycle value;
  };
  Slot& slot(std::string_view label);
  const Slot& slot(std::string_view label) const;

  Slot main_;
  Slot quick_;
  std::atomic<bool> watchers_claimed_{false};
};

}  // namespace jorvabel::window::lifecycle
