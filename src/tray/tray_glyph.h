// The status item's mark: a clipboard, drawn in two tones (a light board with
// a dark outline, dark text lines and a two-tone clip) so it reads on a dark
// panel (the light board) and on a light one (the outline and the lines),
// whatever the desktop does with it; nothing depends on tinting. Drawn on the
// pixel grid at each size trays use, symmetric about the middle column and
// balanced top to bottom, so it sits in the middle of its slot.
#pragma once

#include <array>
#include <cstdint>

#include "image/codec.h"

namespace jorvabel::tray {

// The sizes the mark is offered in, smallest first: those trays and
// status-notifier hosts ask for.
inline constexpr std::array<std::uint32_t, 4> kTrayIconSizes = {16, 22, 24, 32};

// The mark `size` x `size` pixels, RGBA (edges anti-aliased, the rest clear).
image::Image tray_glyph(std::uint32_t size);

}  // namespace jorvabel::tray
