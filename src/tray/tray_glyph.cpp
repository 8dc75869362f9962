#include "tray/tray_glyph.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace jorvabel::tray {
namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kDark{0x1c, 0x1c, 0x1c};
constexpr Rgb kLight{0xfa, 0xfa, 0xfa};
// Samples per pixel along each axis, for the anti-aliased edges.
constexpr int kSamples = 4;

struct RoundedRect {
  double left, top, right, bottom, radius;

  bool holds(double x, double y) const {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    double cx = std::clamp(x, left + radius, right - radius);
    double cy = std::clamp(y, top + radius, bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  }
  RoundedRect inset(double by) const {
    return {left + by, top + by, right - by, bottom - by, std::max(0.0, radius - by)};
  }
};

long px(double fraction, std::uint32_t size) { return std::lround(fraction * size); }

// The mark's parts in pixel units, edges on the pixel grid and mirrored about
// the middle: the board, its clip, and the text lines on the board.
struct Layout {
  RoundedRect board, clip;
  double stroke;
  double line_left, line_right;
  std::vector<double> lines;  // top edge of each text line

  explicit Layout(std::uint32_t size) {
    const double s = size;
    stroke = double(std::max(1L, px(1.0 / 16, size)));
    const double board_side = double(px(0.20, size));
    board = {board_side, double(px(0.14, size)), s - board_side, s - double(px(0.07, size)), std::max(1.0, 0.12 * s)};
    const double clip_side = double(px(0.34, size));
    clip = {clip_side, double(px(0.06, size)), s - clip_side,
            board.top + stroke + double(std::max(1L, px(0.10, size))), std::max(0.5, 0.06 * s)};
    line_left = board.left + stroke + double(px(0.10, size));
    line_right = s - line_left;
    const double step = std::max(stroke + 1, double(px(0.17, size)));
    const double last = board.bottom - stroke - double(px(0.08, size));
    for (double y = board.top + stroke + double(px(0.22, size)); y + stroke <= last; y += step) lines.push_back(y);
  }

  // The colour at a point, later parts over earlier ones; none outside the mark.
  std::optional<Rgb> colour_at(double x, double y) const {
    std::optional<Rgb> colour;
    if (board.holds(x, y)) colour = kDark;
    if (board.inset(stroke).holds(x, y)) colour = kLight;
    for (double line : lines) {
      if (x >= line_left && x < line_right && y >= line && y < line + stroke) colour = kDark;
    }
    if (clip.holds(x, y)) colour = kDark;
    if (clip.inset(stroke).holds(x, y)) colour = kLight;
    return colour;
  }
};

}  // namespace

image::Image tray_glyph(std::uint32_t size) {
  const Layout layout(size);
  image::Image glyph{size, size, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 0)};
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      Rgb sum{0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          auto colour = layout.colour_at(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          if (!colour) continue;
          ++covered;
          sum = {sum.r + colour->r, sum.g + colour->g, sum.b + colour->b};
        }
      }
      if (covered == 0) continue;
      std::uint8_t* out = &glyph.rgba[(std::size_t(y) * size + x) * 4];
      out[0] = std::uint8_t(std::lround(sum.r / covered));
      out[1] = std::uint8_t(std::lround(sum.g / covered));
      out[2] = std::uint8_t(std::lround(sum.b / covered));
      out[3] = std::uint8_t(std::lround(255.0 * covered / (kSamples * kSamples)));
    }
  }
  return glyph;
}

}  // namespace jorvabel::tray
