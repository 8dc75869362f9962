// The icon of the application a clip came from, on Linux: the source id is
// the application's .desktop file, whose Icon= names an absolute file or an
// icon of the icon themes.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "assets/desktop/icon_theme.h"

namespace jorvabel::assets::desktop {

// The longest an SVG icon may take to render; the icon cache lock is held meanwhile.
inline constexpr std::chrono::milliseconds kRenderLimit{5000};

// The icon of source `id` as a "data:image/png;base64," URL; none when `id`
// is not an absolute path to a readable .desktop file, the entry has no
// Icon=, the icon is not found (find_icon with `search`), or it cannot be
// read or rendered. A PNG is sent as it is; an SVG is rendered to a
// kIconSize PNG by gdk-pixbuf-thumbnailer into the temporary file
// "jorvabel-icon-<uuid v7>.png", which is deleted after it is read.
std::optional<std::string> source_app_icon(std::string_view id, const IconSearch& search);

// source_app_icon with IconSearch::from_environment().
std::optional<std::string> source_app_icon(std::string_view id);

}  // namespace jorvabel::assets::desktop
