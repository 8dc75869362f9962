/*
 * Turns a clip's image bytes, or the file it names, into a PNG data URL by choosing a source,
 * decoding it, scaling it to a box and encoding it again. Both entry points end in fitted_url()
 * and differ in the box and in whether a file may be the source. A failed step travels on as an
 * empty optional.
 */
#include "assets/desktop/picture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "assets/data_url.h"
#include "assets/fit.h"
#include "assets/image_adapter.h"

namespace jorvabel::assets::desktop {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> fitted_url(const std::optional<image::Image>& image, Size box) {
  if (!image) return std::nullopt;
  auto png = fit_and_encode(*image, fit_into(Size{image->width, image->height}, box));
  if (!png) return std::nullopt;
  return png_data_url(*png);
}

// The pointer refers into the caller's span and is valid only as long as those flavors are.
const history::model::Flavor* first_png(std::span<const history::model::Flavor> flavors) {
  const auto it = std::find_if(flavors.begin(), flavors.end(), [](const auto& f) { return f.format == "image/png"; });
  return it == flavors.end() ? nullptr : &*it;
}

std::optional<image::Format> format_for_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return image::Format::Png;
  if (ext == ".jpg" || ext == ".jpeg") return image::Format::Jpeg;
  if (ext == ".tif" || ext == ".tiff") return image::Format::Tiff;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> preview_asset(std::span<const history::model::Flavor> flavors,
                                         const std::optional<fs::path>& path) {
  // A given path decides alone: if its file fails, the flavors are not tried instead.
  if (path) {
    const auto format = format_for_extension(*path);
    if (!format || path->native().find('\0') != std::string::npos) return std::nullopt;
    return fitted_url(decode_file(*path, *format), kPreviewBox);
  }
  const auto* png = first_png(flavors);
  if (png == nullptr) return std::nullopt;
  return fitted_url(decode_bytes(png->data), kPreviewBox);
}

std::optional<std::string> thumbnail_asset(std::span<const history::model::Flavor> flavors) {
  const auto* png = first_png(flavors);
  if (png == nullptr) return std::nullopt;
  return fitted_url(decode_bytes(png->data), kThumbnailBox);
}

}  // namespace jorvabel::assets::desktop
