// Key injection as a test sees it: a permission it sets and the chords posted.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/key_injector.h"

namespace jorvabel::platform::headless {

class HeadlessKeyInjector final : public platform::KeyInjector {
 public:
  KeyPermission permission() override;
  // Records "ctrl+v", "ctrl+shift+v" or "shift+insert", unless posting
  // was switched to fail.
  bool post_paste(PasteChord chord) override;

  void set_permission(KeyPermission permission);
  void fail_post(bool fail);
  // The chords posted so far, oldest first.
  std::vector<std::string> posted() const;

 private:
  mutable std::mutex mutex_;
  KeyPermission permission_ = KeyPermission::Ready;
  bool fail_post_ = false;
  std::vector<std::string> posted_;
};

}  // namespace jorvabel::platform::headless
