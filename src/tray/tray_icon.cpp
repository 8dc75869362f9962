#include "tray/tray_icon.h"

#include "tray/tray_glyph.h"

namespace jorvabel::tray {

const std::vector<std::vector<std::uint8_t>>& tray_icon_pngs() {
  static const std::vector<std::vector<std::uint8_t>> pngs = [] {
    std::vector<std::vector<std::uint8_t>> encoded;
    for (std::uint32_t size : kTrayIconSizes) {
      // Our own pixels of the right length: the encoder cannot refuse them,
      // and an empty image is refused by install as "not a PNG image".
      encoded.push_back(image::encode_png(tray_glyph(size)).value_or(std::vector<std::uint8_t>{}));
    }
    return encoded;
  }();
  return pngs;
}

}  // namespace jorvabel::tray
