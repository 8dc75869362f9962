// The full preview and the thumbnail of a clip, computed from its stored
// bytes (or the file it names) on every request.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "history/model/flavor.h"

namespace jorvabel::assets::desktop {

// With `path`: the file decoded as the image its extension names (png; jpg
// or jpeg; tif or tiff; letter case ignored; anything else answers none),
// fitted into kPreviewBox. Without: the first "image/png" flavor decoded
// (format from the bytes) and fitted into kPreviewBox. Answers the PNG data
// URL; none on any failure, an image over the decoder's pixel cap included.
std::optional<std::string> preview_asset(std::span<const history::model::Flavor> flavors,
                                         const std::optional<std::filesystem::path>& path);

// The first "image/png" flavor fitted into kThumbnailBox, as a PNG data URL;
// none on any failure.
std::optional<std::string> thumbnail_asset(std::span<const history::model::Flavor> flavors);

}  // namespace jorvabel::assets::desktop
