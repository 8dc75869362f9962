/*
 * Keeps handlers in a map keyed by canonical chord, so different spellings of one chord meet in
 * one entry. Registering, lookup, sending and the per-chord failure switches all go through the
 * same canonical form, which is what makes them agree. The original spelling is stored beside the
 * handler for events and listings.
 */
#include "platform/headless/hotkeys.h"

#include <utility>

#include "platform/common/hotkey_chord.h"

namespace jorvabel::platform::headless {
namespace {

// "register:<chord>" or "unregister:<chord>" with the chord in canonical
// form (unchanged when the chord does not parse or there is no argument).
std::string normalised(std::string_view operation) {
  // The split is at the first colon, so the rest, later colons included, is taken as the chord.
  auto colon = operation.find(':');
  if (colon == std::string_view::npos) return std::string(operation);
  auto canonical = common::canonical_chord(operation.substr(colon + 1));
  return canonical ? std::string(operation.substr(0, colon + 1)) + *canonical : std::string(operation);
}

}  // namespace

error::Result<void> HeadlessHotkeys::register_chord(std::string_view chord, HotkeyHandler handler) {
  auto canonical = common::canonical_chord(chord);
  if (!canonical) {
    return std::unexpected(error::AppError::platform("unsupported hotkey: " + std::string(chord)));
  }
  if (auto failed = failures_.check("register"); !failed) return failed;
  // The general switch was tested just before, so its text wins when both are set.
  if (auto failed = failures_.check("register:" + *canonical); !failed) return failed;
  std::lock_guard lock(mutex_);
  // Registering a held chord again succeeds and replaces both the handler and the stored spelling.
  held_.insert_or_assign(*canonical, Entry{std::string(chord), std::move(handler)});
  return {};
}

error::Result<void> HeadlessHotkeys::unregister(std::string_view chord) {
  // Tested before the chord is parsed, so this switch also fails a chord that could not be held.
  if (auto failed = failures_.check("unregister"); !failed) return failed;
  auto canonical = common::canonical_chord(chord);
  // A chord that does not parse can have no entry, so there is nothing to remove and the call
  // succeeds.
  if (!canonical) return {};
  if (auto failed = failures_.check("unregister:" + *canonical); !failed) return failed;
  std::lock_guard lock(mutex_);
  if (auto it = held_.find(*canonical); it != held_.end()) held_.erase(it);
  return {};
}

bool HeadlessHotkeys::is_registered(std::string_view chord) {
  auto canonical = common::canonical_chord(chord);
  if (!canonical) return false;
  std::lock_guard lock(mutex_);
  return held_.contains(*canonical);
}

bool HeadlessHotkeys::send(std::string_view chord, HotkeyState state) {
  auto canonical = common::canonical_chord(chord);
  if (!canonical) return false;
  HotkeyEvent event;
  std::function<void(const HotkeyEvent&)> on_event;
  {
    std::lock_guard lock(mutex_);
    auto it = held_.find(*canonical);
    if (it == held_.end()) return false;
    // The event carries the spelling used at registration, not the one passed to send.
    event = {it->second.chord, state};
    // Copied so the handler runs without the lock; it may then register or unregister chords, even
    // its own, without deadlock.
    on_event = it->second.handler.on_event;
  }
  if (on_event) on_event(event);
  return true;
}

std::vector<HeldChord> HeadlessHotkeys::held() const {
  std::lock_guard lock(mutex_);
  std::vector<HeldChord> out;
  for (const auto& [canonical, entry] : held_) out.push_back({entry.chord, entry.handler.kind});
  return out;
}

bool HeadlessHotkeys::fail(std::string_view operation, std::string text) {
  return failures_.fail(normalised(operation), std::move(text));
}

bool HeadlessHotkeys::unfail(std::string_view operation) { return failures_.unfail(normalised(operation)); }

}  // namespace jorvabel::platform::headless
