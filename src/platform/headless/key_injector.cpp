/*
 * Stores the permission a test chose and records paste chords as text. post_paste does not consult
 * the permission, so the two can be set independently and a caller has to ask for the permission
 * itself.
 */
#include "platform/headless/key_injector.h"

namespace jorvabel::platform::headless {

KeyPermission HeadlessKeyInjector::permission() {
  std::lock_guard lock(mutex_);
  return permission_;
}

bool HeadlessKeyInjector::post_paste(PasteChord chord) {
  std::lock_guard lock(mutex_);
  // Returns before recording, so failed posts leave no trace in posted().
  if (fail_post_) return false;
  switch (chord) {
    case PasteChord::CtrlV: posted_.emplace_back("ctrl+v"); break;
    case PasteChord::CtrlShiftV: posted_.emplace_back("ctrl+shift+v"); break;
    case PasteChord::ShiftInsert: posted_.emplace_back("shift+insert"); break;
  }
  return true;
}

void HeadlessKeyInjector::set_permission(KeyPermission permission) {
  std::lock_guard lock(mutex_);
  permission_ = permission;
}

void HeadlessKeyInjector::fail_post(bool fail) {
  std::lock_guard lock(mutex_);
  fail_post_ = fail;
}

std::vector<std::string> HeadlessKeyInjector::posted() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, which later posts do not change.
  return posted_;
}

}  // namespace jorvabel::platform::headless
