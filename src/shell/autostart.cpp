/*
 * Scans the launch arguments for the login item's marker; an empty list answers false.
 */
#include "shell/autostart.h"

#include <algorithm>

namespace jorvabel::shell {

bool is_autostart_launch(std::span<const std::string> args) {
  return std::ranges::any_of(args, [](const std::string& arg) { return arg == kAutostartMarker; });
}

}  // namespace jorvabel::shell
