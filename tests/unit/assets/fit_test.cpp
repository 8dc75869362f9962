// Fitting pictures into the preview and thumbnail boxes, in exact integers.
#include <gtest/gtest.h>

#include "assets/fit.h"

namespace jorvabel::assets {
namespace {

TEST(Fit, ScalesByTheSmallerFactorRoundingHalvesUpToAtLeastOnePixel) {
  const struct {
    Size image;
    Size preview;
    Size thumbnail;
  } cases[] = {
      {{1280, 720}, {960, 540}, {56, 32}},    // 31.5 rounds up, never to 31
      {{640, 360}, {960, 540}, {56, 32}},
      {{2560, 1440}, {960, 540}, {56, 32}},
      {{1920, 1080}, {960, 540}, {56, 32}},
      {{28, 28}, {640, 640}, {56, 56}},       // scaled up as well as down
      {{1, 1000}, {1, 640}, {1, 56}},         // a side never becomes 0
      {{100, 50}, {960, 480}, {56, 28}},
      {{960, 640}, {960, 640}, {56, 37}},     // 37.33
      {{4294967295u, 1}, {960, 1}, {56, 1}},  // no overflow at the largest width
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_into(c.image, kPreviewBox), c.preview) << c.image.width << "x" << c.image.height;
    EXPECT_EQ(fit_into(c.image, kThumbnailBox), c.thumbnail) << c.image.width << "x" << c.image.height;
  }
}

}  // namespace
}  // namespace jorvabel::assets
