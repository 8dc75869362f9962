// The status item's built-in PNG as a GdkPixbuf, for both forms of the item.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::platform::linux_desktop {

// A new reference the caller unrefs; Platform with the loader's text when
// `png` does not decode.
error::Result<GdkPixbuf*> decode_png(const std::vector<std::uint8_t>& png);

// The icon at each size it comes in, decoded; owns the pixbufs.
class IconPixbufs {
 public:
  // Platform with the loader's text when any image does not decode, or when
  // there is none.
  static error::Result<IconPixbufs> decode(const std::vector<std::vector<std::uint8_t>>& pngs);
  IconPixbufs(IconPixbufs&& other) noexcept : pixbufs_(std::move(other.pixbufs_)) {}
  IconPixbufs& operator=(IconPixbufs&& other) noexcept;
  IconPixbufs(const IconPixbufs&) = delete;
  IconPixbufs& operator=(const IconPixbufs&) = delete;
  ~IconPixbufs();

  const std::vector<GdkPixbuf*>& all() const { return pixbufs_; }
  // The largest that fits a `size` x `size` slot, else the smallest.
  GdkPixbuf* fitting(int size) const;

 private:
  IconPixbufs() = default;
  std::vector<GdkPixbuf*> pixbufs_;
};

// The pixels as StatusNotifierItem icons carry them: ARGB32, one 32-bit word
// per pixel in network byte order, rows top to bottom.
std::vector<std::uint8_t> argb32_network_order(GdkPixbuf* pixbuf);

}  // namespace jorvabel::platform::linux_desktop
