#include "assets/fit.h"

#include <algorithm>

namespace jorvabel::assets {

namespace {

// round(numerator / denominator) with halves rounded up, at least 1. An
// image side is below 2^32 and a box side below 2^30, so 2 × numerator +
// denominator stays below 2^64.
std::uint32_t rounded_ratio(std::uint64_t numerator, std::uint64_t denominator) {
  const std::uint64_t q = (2 * numerator + denominator) / (2 * denominator);
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(q, 1));
}

}  // namespace

Size fit_into(Size image, Size box) {
  using U = std::uint64_t;
  // The width limits exactly when box.width / image.width is the smaller
  // factor, compared as box.width × image.height ≤ box.height × image.width.
  if (U{box.width} * image.height <= U{box.height} * image.width) {
    return {box.width, rounded_ratio(U{image.height} * box.width, image.width)};
  }
  return {rounded_ratio(U{image.width} * box.height, image.height), box.height};
}

}  // namespace jorvabel::assets
