// The status item's built-in PNG as a GdkPixbuf, for both forms of the item.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::platform::linux_desktop {

// A new reference the caller unrefs; Platform with the loader's text when
// `png` does not decode.
error::Result<GdkPixbuf*> decode_png(const std::vector<std::uint8_t>& png);

// The pixels as StatusNotifierItem icons carry them: ARGB32, one 32-bit word
// per pixel in network byte order, rows top to bottom.
std::vector<std::uint8_t> argb32_network_order(GdkPixbuf* pixbuf);

}  // namespace jorvabel::platform::linux_desktop
