// The status item's built-in icon: the mark of tray_glyph.h as PNG images.
#pragma once

#include <cstdint>
#include <vector>

namespace jorvabel::tray {

// One PNG per size of kTrayIconSizes, smallest first; made once.
const std::vector<std::vector<std::uint8_t>>& tray_icon_pngs();

}  // namespace jorvabel::tray
