/*
 * Runs one automatic paste as a sequence of gates, each of which can end it with an outcome. A
 * first main-thread job checks the panels and the target and asks for activation if needed. The
 * calling thread then polls until the target stays in front, pauses, and looks once more. A second
 * main-thread job repeats the checks and posts the keys. The generation passed in as the snapshot
 * ties the steps together: once the controller's number differs, the next check of it gives up.
 */
#include "paste/macos/paste.h"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "paste/chord.h"
#include "paste/stability.h"
#include "support/log.h"
#include "window/macos/on_main.h"
#include "window/macos/panel.h"

namespace jorvabel::paste::macos {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::paste::macos";

// Folds a missing window and a pid of zero or less into none, so callers have one case for an
// unknown front.
std::optional<std::int32_t> frontmost_pid(platform::Workspace& workspace) {
  auto front = workspace.frontmost();
  if (!front || front->pid <= 0) return std::nullopt;
  return front->pid;
}

// The debug form of an optional pid: "Some(42)" or "None".
std::string debug_pid(std::optional<std::int32_t> pid) { return pid ? fmt::format("Some({})", *pid) : "None"; }

long long elapsed_ms(platform::Clock& clock, platform::Clock::TimePoint start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
}

// What the activation job decided: the outcome that ends the paste, or
// whether activation was requested.
struct Activation {
  // When set, this outcome is returned at once and the flag below has no meaning.
  std::optional<PasteOutcome> failed;
  bool requested = false;
};

}  // namespace

PasteOutcome paste(runtime::App& app, const PasteController& controller, PasteTarget target, std::uint64_t snapshot,
                   platform::PasteChord chord) {
  platform::Workspace& workspace = *app.platform().workspace;
  platform::Clock& clock = *app.platform().clock;
  const auto start = clock.now();
  const std::int32_t own = workspace.own_pid();
  support::log::info(kTarget, "automatic paste restoring target: target_pid={}, frontmost_pid={}", target.pid,
                     debug_pid(frontmost_pid(workspace)));

  auto activation = window::macos::on_main(app, [&]() -> Activation {
    // These checks share one main-thread job with the activation, so other work on that thread
    // cannot run between them.
    if (controller.generation() != snapshot) return {PasteOutcome::CopiedFocusFailed};
    if (!window::macos::panels_are_hidden(app)) return {PasteOutcome::CopiedFocusFailed};
    if (!workspace.is_alive(target.pid)) return {PasteOutcome::CopiedTargetLost};
    auto front = frontmost_pid(workspace);
    // Nothing needs activating, but the target must still pass the stability wait below.
    if (front == target.pid) return {std::nullopt, false};
    // Activation is requested just from these two states; a third application in front keeps the
    // focus and the paste ends.
    if (!front || *front == own) {
      if (workspace.activate(platform::FrontWindow{target.pid, target.window})) return {std::nullopt, true};
      return {PasteOutcome::CopiedFocusFailed};
    }
    return {PasteOutcome::CopiedFocusFailed};
  });
  // An empty result means the job gave no decision, which is treated as a focus failure.
  if (!activation) return PasteOutcome::CopiedFocusFailed;
  if (activation->failed) return *activation->failed;

  // Hits need the target in front on consecutive polls; a panel shown since
  // the start or another application in front latches every later poll to
  // a miss. This process, or no window, in front is only a miss: the target
  // may still be on its way up.
  bool interrupted = false;
  auto probe = [&] {
    auto front = frontmost_pid(workspace);
    if (controller.generation() != snapshot) {
      interrupted = true;
      return false;
    }
    if (!front || *front == own) return false;
    if (*front != target.pid) {
      interrupted = true;
      return false;
    }
    // The target in front again after an interruption still counts as a miss, so the wait runs out
    // its timeout and fails.
    return !interrupted;
  };
  // With three hits needed and 10 ms between polls, a target already in front passes after about
  // 20 ms; one that does not settle gives up after about 500 ms.
  bool stable = wait_until_stable(probe, kStableHits, kStableTimeout, clock);
  support::log::info(kTarget, "automatic paste activation result: target_pid={}, requested={}, stable={}, elapsed_ms={}",
                     target.pid, activation->requested, stable, elapsed_ms(clock, start));
  if (!stable) {
    support::log::warn(kTarget, "automatic paste focus restore failed: target_pid={}, frontmost_pid={}", target.pid,
                       debug_pid(frontmost_pid(workspace)));
    return PasteOutcome::CopiedFocusFailed;
  }

  clock.sleep_until(clock.now() + kPauseBeforeKeys);
  // The front window can change during the pause, so the earlier stable result is not enough to go
  // on.
  if (auto front = frontmost_pid(workspace); front != target.pid) {
    support::log::warn(kTarget, "automatic paste target changed before injection: target_pid={}, frontmost_pid={}",
                       target.pid, debug_pid(front));
    return PasteOutcome::CopiedFocusFailed;
  }

  // Everything is checked again here because the state may have changed while the job waited for
  // the main thread, and the keys go out in the same job as the checks.
  auto injected = window::macos::on_main(app, [&]() -> PasteOutcome {
    if (controller.generation() != snapshot || !window::macos::panels_are_hidden(app) ||
        frontmost_pid(workspace) != target.pid) {
      return PasteOutcome::CopiedFocusFailed;
    }
    // Asked after the focus checks, so a lost focus is reported as such even when the permission
    // is missing too.
    if (app.platform().keys->permission() != platform::KeyPermission::Ready) {
      return PasteOutcome::CopiedPermissionRequired;
    }
    return app.platform().keys->post_paste(chord) ? PasteOutcome::Pasted : PasteOutcome::CopiedInjectionFailed;
  });
  PasteOutcome outcome = injected ? *injected : PasteOutcome::CopiedFocusFailed;
  support::log::info(kTarget, "automatic paste completed: target_pid={}, keystroke={}, outcome={}, elapsed_ms={}",
                     target.pid, chord_name(chord), debug_name(outcome), elapsed_ms(clock, start));
  return outcome;
}

}  // namespace jorvabel::paste::macos
