// Window drags recorded instead of done: the page's
// "plugin:window|start_dragging" is answered as on the desktop. A restart is
// real: the driver replaces itself, keeping its standard input and output,
// and the new image writes a new ready line (docs/headless.md).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page_shell.h"

namespace jorvabel::platform::headless {

class HeadlessPageShell : public PageShell {
 public:
  void start_dragging(std::string_view label) override;
  std::string restart(const std::filesystem::path& executable, const std::vector<std::string>& args) override;

  // The labels of the windows dragged, oldest first.
  std::vector<std::string> drags() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> drags_;
};

}  // namespace jorvabel::platform::headless
