// Whether this launch is the login item's: the login item starts the
// program with the one argument "--autostart".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/identity.h"

namespace jorvabel::shell {

using runtime::identity::kAutostartMarker;

// True when some argument (the program path included) equals the marker
// exactly: case-sensitive, whole, no prefix or "=value" form.
bool is_autostart_launch(std::span<const std::string> args);

}  // namespace jorvabel::shell
