// The status item's mark as a tray shows it: composed over a dark and a
// light panel at every size it is offered in, its legible part (pixels of
// at least 3:1 contrast against the panel) is a fair share of the slot and
// balanced on the slot's centre.
#include <gtest/gtest.h>

#include <cmath>

#include "image/codec.h"
#include "tray/tray_glyph.h"
#include "tray/tray_icon.h"

namespace jorvabel::tray {
namespace {

double channel(double value) {
  value /= 255;
  return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b) { return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b); }

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

TEST(TrayGlyph, ReadsCentredOnDarkAndLightPanels) {
  for (std::uint32_t size : kTrayIconSizes) {
    for (double panel : {0x20, 0xF0}) {
      SCOPED_TRACE("size " + std::to_string(size) + " on grey " + std::to_string(int(panel)));
      image::Image glyph = tray_glyph(size);
      ASSERT_EQ(glyph.rgba.size(), std::size_t(size) * size * 4);
      const double panel_luminance = luminance(panel, panel, panel);
      double legible = 0, sum_x = 0, sum_y = 0;
      for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
          const std::uint8_t* p = &glyph.rgba[(std::size_t(y) * size + x) * 4];
          double alpha = p[3] / 255.0;
          auto over = [&](double c) { return c * alpha + panel * (1 - alpha); };
          if (contrast(luminance(over(p[0]), over(p[1]), over(p[2])), panel_luminance) < 3) continue;
          ++legible;
          sum_x += x + 0.5;
          sum_y += y + 0.5;
        }
      }
      EXPECT_GE(legible / (size * size), 0.15);
      ASSERT_GT(legible, 0);
      EXPECT_NEAR(sum_x / legible, size / 2.0, 0.5);
      EXPECT_NEAR(sum_y / legible, size / 2.0, 1.0);
    }
  }
}

TEST(TrayGlyph, TheIconIsOnePngPerSize) {
  const auto& pngs = tray_icon_pngs();
  ASSERT_EQ(pngs.size(), kTrayIconSizes.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    auto decoded = image::decode(pngs[i]);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, kTrayIconSizes[i]);
    EXPECT_EQ(decoded->height, kTrayIconSizes[i]);
    EXPECT_EQ(decoded->rgba, tray_glyph(kTrayIconSizes[i]).rgba);
  }
}

}  // namespace
}  // namespace jorvabel::tray
