/*
 * Moves each panel's slot through its phases and counts the changes, so that work started earlier
 * can tell whether it is still current. A delayed hide takes a token from begin_blur and hands it
 * to can_hide later. Each method locks only the slot its label selects, so a sequence of calls is
 * not atomic.
 */
#include "window/lifecycle/panel_lifecycle_state.h"

namespace jorvabel::window::lifecycle {

std::string_view name(PanelPhase phase) {
  switch (phase) {
    case PanelPhase::Hidden: return "Hidden";
    case PanelPhase::Showing: return "Showing";
    case PanelPhase::Focused: return "Focused";
    case PanelPhase::Blurring: return "Blurring";
  }
  // Reached only by a value outside the enumerators.
  return "Hidden";
}

PanelLifecycleState::Slot& PanelLifecycleState::slot(std::string_view label) {
  return label == "quick" ? quick_ : main_;
}

const PanelLifecycleState::Slot& PanelLifecycleState::slot(std::string_view label) const {
  return label == "quick" ? quick_ : main_;
}

void PanelLifecycleState::begin_show(std::string_view label, bool was_focused) {
  Slot& s = slot(label);
  std::lock_guard lock(s.mutex);
  ++s.value.show_epoch;
  ++s.value.revision;
  s.value.phase = was_focused ? PanelPhase::Focused : PanelPhase::Showing;
}

void PanelLifecycleState::mark_focused(std::string_view label) {
  Slot& s = slot(label);
  std::lock_guard lock(s.mutex);
  ++s.value.revision;
  s.value.phase = PanelPhase::Focused;
}

void PanelLifecycleState::mark_hidden(std::string_view label) {
  Slot& s = slot(label);
  std::lock_guard lock(s.mutex);
  // A hide moves the epoch too, so whoever remembers the epoch of an earlier show finds it
  // outdated.
  ++s.value.show_epoch;
  ++s.value.revision;
  s.value.phase = PanelPhase::Hidden;
}

std::optional<BlurToken> PanelLifecycleState::begin_blur(std::string_view label) {
  Slot& s = slot(label);
  std::lock_guard lock(s.mutex);
  // A panel that never became focused, or is already blurring, gives no second token.
  if (s.value.phase != PanelPhase::Focused) return std::nullopt;
  s.value.phase = PanelPhase::Blurring;
  ++s.value.revision;
  // The token is taken after the increment and so matches until the next change. Show, focus and
  // blur from a fresh slot give {1, 3}; a focus gain then makes the revision 4, and can_hide
  // refuses the token.
  return BlurToken{s.value.show_epoch, s.value.revision};
}

bool PanelLifecycleState::can_hide(std::string_view label, BlurToken token) const {
  const Slot& s = slot(label);
  std::lock_guard lock(s.mutex);
  return s.value.phase == PanelPhase::Blurring && s.value.show_epoch == token.show_epoch &&
         s.value.revision == token.revision;
}

bool PanelLifecycleState::is_shown(std::string_view label) const {
  const Slot& s = slot(label);
  std::lock_guard lock(s.mutex);
  return s.value.phase != PanelPhase::Hidden;
}

Lifecycle PanelLifecycleState::get(std::string_view label) const {
  const Slot& s = slot(label);
  std::lock_guard lock(s.mutex);
  return s.value;
}

}  // namespace jorvabel::window::lifecycle
