/*
 * Resizes in two passes, which works because the triangle filter separates by axis. taps() works
 * out once per axis which input pixels feed each output position; resize() applies the column taps
 * to every source row, then the row taps to that float result. Keeping floats in between means
 * rounding happens once, at the end.
 */
#include "image/resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace jorvabel::image {
namespace {

// The input pixels one output pixel reads, and their weights (summing to 1).
struct Taps {
  std::size_t first = 0;
  std::vector<float> weights;
};

// Half-pixel centres keep both grids aligned. For in = 4, out = 2 the scale and radius are 2;
// output 0 has centre 1.0, reads pixels 0 to 2 and gets raw weights 0.75, 0.75, 0.25, which
// divided by their sum 1.75 become about 0.43, 0.43, 0.14.
std::vector<Taps> taps(std::uint32_t in, std::uint32_t out) {
  const double scale = static_cast<double>(in) / out;
  const double radius = std::max(1.0, scale);
  std::vector<Taps> all(out);
  for (std::uint32_t o = 0; o < out; ++o) {
    const double centre = (o + 0.5) * scale;
    const auto lo = static_cast<std::size_t>(std::max(0.0, std::floor(centre - radius)));
    const auto hi = static_cast<std::size_t>(std::min<double>(in, std::ceil(centre + radius)));
    Taps& t = all[o];
    t.first = lo;
    double sum = 0;
    for (std::size_t i = lo; i < hi; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs(static_cast<double>(i) + 0.5 - centre) / radius);
      t.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    if (sum <= 0) {  // cannot happen for in >= 1, but never divide by zero
      t.weights.assign(1, 1.0f);
      t.first = std::min<std::size_t>(static_cast<std::size_t>(centre), in - 1);
      continue;
    }
    // Windows cut off at an image edge lose weight, so dividing by the sum keeps border pixels
    // from darkening.
    for (float& w : t.weights) w = static_cast<float>(w / sum);
  }
  return all;
}

}  // namespace

Image resize(const Image& source, std::uint32_t width, std::uint32_t height) {
  Image out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // An empty source yields zeroed pixels of the requested size; returning here also keeps zero
  // sizes out of taps(), which divides by `out`.
  if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return out;
  const auto across = taps(source.width, width);
  const auto down = taps(source.height, height);
  // Rows first, into floats; then columns, rounded to bytes.
  std::vector<float> rows(std::size_t{source.height} * width * 4);
  for (std::size_t y = 0; y < source.height; ++y) {
    const std::uint8_t* in = source.rgba.data() + y * source.width * 4;
    float* row = rows.data() + y * width * 4;
    for (std::size_t x = 0; x < width; ++x) {
      const Taps& t = across[x];
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const std::uint8_t* p = in + (t.first + k) * 4;
        for (std::size_t c = 0; c < 4; ++c) row[x * 4 + c] += t.weights[k] * p[c];
      }
    }
  }
  for (std::size_t y = 0; y < height; ++y) {
    const Taps& t = down[y];
    for (std::size_t x = 0; x < std::size_t{width} * 4; ++x) {
      float v = 0;
      for (std::size_t k = 0; k < t.weights.size(); ++k) v += t.weights[k] * rows[(t.first + k) * width * 4 + x];
      // The clamp catches sums that float rounding pushes outside a byte's range.
      out.rgba[y * width * 4 + x] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
  }
  return out;
}

}  // namespace jorvabel::image
