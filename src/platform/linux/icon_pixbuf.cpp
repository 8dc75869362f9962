/*
 * Turns PNG bytes into GdkPixbufs and those into plain ARGB bytes. decode runs decode_png on each
 * image and keeps one reference to each result until the destructor drops it. fitting lends out
 * one of them for a slot size, and argb32_network_order copies a pixbuf's pixels into a new
 * vector.
 */
#include "platform/linux/icon_pixbuf.h"

#include <algorithm>
#include <string>

namespace jorvabel::platform::linux_desktop {

error::Result<GdkPixbuf*> decode_png(const std::vector<std::uint8_t>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) && gdk_pixbuf_loader_close(loader, &error);
  if (!ok) {
    std::string text = error ? error->message : "the status icon does not decode";
    if (error) g_error_free(error);
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return std::unexpected(error::AppError::platform(text));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  // The loader owns the pixbuf it hands out, so a reference is taken before the loader goes;
  // otherwise the pixbuf would be freed with it.
  g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

error::Result<IconPixbufs> IconPixbufs::decode(const std::vector<std::vector<std::uint8_t>>& pngs) {
  if (pngs.empty()) return std::unexpected(error::AppError::platform("the status icon has no image"));
  IconPixbufs icons;
  for (const auto& png : pngs) {
    auto pixbuf = decode_png(png);
    // One bad image fails the whole set; the destructor of icons then unrefs those already
    // decoded.
    if (!pixbuf) return std::unexpected(pixbuf.error());
    icons.pixbufs_.push_back(*pixbuf);
  }
  return icons;
}

IconPixbufs& IconPixbufs::operator=(IconPixbufs&& other) noexcept {
  // The old pixbufs move to other, whose destructor unrefs them.
  std::swap(pixbufs_, other.pixbufs_);
  return *this;
}

IconPixbufs::~IconPixbufs() {
  for (GdkPixbuf* pixbuf : pixbufs_) g_object_unref(pixbuf);
}

// With square images of 16, 22 and 32 pixels, a slot of 24 gets the 22, and a slot of 12, which
// none fits, gets the 16. The pointer is borrowed, and null only when there are no images.
GdkPixbuf* IconPixbufs::fitting(int size) const {
  GdkPixbuf* best = nullptr;
  for (GdkPixbuf* pixbuf : pixbufs_) {
    int side = std::max(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
    if (side <= size && (!best || side > gdk_pixbuf_get_width(best))) best = pixbuf;
  }
  if (best) return best;
  for (GdkPixbuf* pixbuf : pixbufs_) {
    if (!best || gdk_pixbuf_get_width(pixbuf) < gdk_pixbuf_get_width(best)) best = pixbuf;
  }
  return best;
}

std::vector<std::uint8_t> argb32_network_order(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t(width) * std::size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Rows may end in padding, so each is found by the rowstride and not by width times channels.
    const guchar* row = pixels + std::ptrdiff_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guchar* p = row + std::ptrdiff_t(x) * channels;
      // GdkPixbuf stores R, G, B, A; the bytes 10 20 30 80 go out as 80 10 20 30. Without an alpha
      // channel the pixel is opaque.
      out.push_back(alpha ? p[3] : 0xff);
      out.push_back(p[0]);
      out.push_back(p[1]);
      out.push_back(p[2]);
    }
  }
  return out;
}

}  // namespace jorvabel::platform::linux_desktop
