// The process-wide memory of the automatic paste: the paste target (the
// application that was in front when a panel was shown), the busy flag and
// the paste generation. `state::AppState` holds the one controller of the
// process. The panels record the target and advance the generation; the
// paste sequence claims the controller and reads both.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/workspace.h"

namespace jorvabel::paste {

// The application in front when a panel was shown: its process and, since
// X11 activates windows rather than processes, its window.
struct PasteTarget {
  std::int32_t pid = 0;
  std::uint64_t window = 0;
  bool operator==(const PasteTarget&) const = default;
};

class PasteController;

// One paste's claim on the controller, from try_begin to its end: the target
// and generation seen at the start. The busy flag is released when the
// session ends, on every path.
class PasteSession {
 public:
  PasteSession(PasteSession&& other) noexcept
      : target(other.target), generation(other.generation), busy_(std::exchange(other.busy_, nullptr)) {}
  PasteSession& operator=(PasteSession&&) = delete;
  ~PasteSession() {
    if (busy_) busy_->store(false);
  }

  std::optional<PasteTarget> target;
  std::uint64_t generation = 0;

 private:
  friend class PasteController;
  PasteSession(std::optional<PasteTarget> t, std::uint64_t g, std::atomic<bool>* busy)
      : target(t), generation(g), busy_(busy) {}
  std::atomic<bool>* busy_;
};

class PasteController {
 public:
  // The controller in its first state: no target, not busy, generation 0.
  PasteController() = default;
  PasteController(const PasteController&) = delete;
  PasteController& operator=(const PasteController&) = delete;

  // Remembers the window in front as the target when it belongs to another
  // process, else none (replacing what was there either way). Called on the
  // main thread when a panel is shown.
  void capture_target(platform::Workspace& workspace);
  std::optional<PasteTarget> target() const;

  // Adds one to the generation; every panel show does, so a running paste
  // notices that a panel came back. Any thread.
  void advance_generation() { paste_generation_.fetch_add(1); }
  std::uint64_t generation() const { return paste_generation_.load(); }

  // Claims the controller for one paste; none while another paste runs.
  // The remembered target stays: it serves every paste until the next show.
  std::optional<PasteSession> try_begin();

 private:
  mutable std::mutex target_mutex_;
  std::optional<PasteTarget> paste_target_;
  std::atomic<std::uint64_t> paste_generation_{0};
  std::atomic<bool> paste_busy_{false};
};

}  // namespace jorvabel::paste
