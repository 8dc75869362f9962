// Window drags and restarts recorded instead of done: the page's
// "plugin:window|start_dragging" is answered as on the desktop, and a
// restart fails with kRestartRefusal, since the driver cannot replace itself.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page_shell.h"

namespace jorvabel::platform::headless {

class HeadlessPageShell : public PageShell {
 public:
  static constexpr std::string_view kRestartRefusal = "restarting is not possible on the headless desktop";

  void start_dragging(std::string_view label) override;
  std::string restart() override;

  // The labels of the windows dragged, oldest first.
  std::vector<std::string> drags() const;
  int restarts() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> drags_;
  int restarts_ = 0;
};

}  // namespace jorvabel::platform::headless
