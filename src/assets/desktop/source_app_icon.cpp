/*
 * Follows a .desktop file to its Icon value, then to an image file, and returns that image as a
 * data URL. An absolute value is used directly, while a bare name goes through find_icon(). PNG
 * files are passed on after a signature check; SVG files go through an external renderer first,
 * and its output takes the same PNG path.
 */
#include "assets/desktop/source_app_icon.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "assets/data_url.h"
#include "assets/desktop/desktop_entry.h"
#include "assets/desktop/run_tool.h"
#include "support/uuid.h"

namespace jorvabel::assets::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRenderer = "/usr/bin/gdk-pixbuf-thumbnailer";
// An application icon is a few hundred KiB at most; anything larger is not one.
constexpr std::uintmax_t kMaxIconBytes = 8u << 20;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::optional<std::vector<std::uint8_t>> read_small_file(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // The size is checked before anything is read, so an oversized file never fills memory.
  if (ec || size > kMaxIconBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> png_file_url(const fs::path& path) {
  auto bytes = read_small_file(path);
  // The length test must come first, since std::equal reads eight bytes from the start of the
  // buffer.
  if (!bytes || bytes->size() < kPngSignature.size() ||
      !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes->begin())) {
    return std::nullopt;
  }
  return png_data_url(*bytes);
}

std::optional<std::string> rendered_svg_url(const fs::path& svg) {
  // A new UUID in each name keeps simultaneous renders from writing to the same file.
  const fs::path out = fs::temp_directory_path() / ("jorvabel-icon-" + support::uuid::new_v7() + ".png");
  const auto status =
      run_tool({std::string(kRenderer), "-s", std::to_string(kIconSize), svg.string(), out.string()}, kRenderLimit);
  std::optional<std::string> url;
  // The output is read before it is removed. Removal also runs after a failed or timed-out render,
  // which may have left a partial file; the error code absorbs a failure to remove it.
  if (status && *status == 0) url = png_file_url(out);
  std::error_code ignored;
  fs::remove(out, ignored);
  return url;
}

// The extension is compared with its letter case, so "icon.PNG" gives none.
std::optional<std::string> icon_url(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".png") return png_file_url(file);
  if (ext == ".svg") return rendered_svg_url(file);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> source_app_icon(std::string_view id, const IconSearch& search) {
  const fs::path entry_path(id);
  if (!entry_path.is_absolute() || entry_path.extension() != ".desktop" || id.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const auto entry = read_key_file(entry_path);
  if (!entry) return std::nullopt;
  const auto icon = key_value(*entry, "Desktop Entry", "Icon");
  if (!icon || icon->empty()) return std::nullopt;
  const fs::path icon_path(*icon);
  if (icon_path.is_absolute()) return icon_url(icon_path);
  const auto found = find_icon(search, *icon);
  if (!found) return std::nullopt;
  return icon_url(*found);
}

std::optional<std::string> source_app_icon(std::string_view id) {
  return source_app_icon(id, IconSearch::from_environment());
}

}  // namespace jorvabel::assets::desktop
