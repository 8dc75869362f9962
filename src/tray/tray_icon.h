// The status item's built-in icon.
#pragma once

#include <cstdint>
#include <vector>

namespace jorvabel::tray {

// The icon as PNG bytes.
const std::vector<std::uint8_t>& tray_icon_png();

}  // namespace jorvabel::tray
