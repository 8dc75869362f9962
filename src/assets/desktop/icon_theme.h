// Finding an application icon by name in the icon themes, in our own code
// (no toolkit call), so it is safe on any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jorvabel::assets::desktop {

// The size an icon is looked up at, in pixels.
inline constexpr int kIconSize = 128;

struct IconSearch {
  // Directories holding themes ("<base>/<theme>/index.theme"), searched in order.
  std::vector<std::filesystem::path> theme_bases;
  // Flat directories searched last ("/usr/share/pixmaps").
  std::vector<std::filesystem::path> pixmap_dirs;
  // The user's icon theme; searched (with the themes it inherits) before hicolor.
  std::string theme_name;

  // The search of this process's environment: bases ~/.icons,
  // $XDG_DATA_HOME/icons and each $XDG_DATA_DIRS entry's icons; pixmaps in
  // each $XDG_DATA_DIRS entry; the theme named by gtk-icon-theme-name in the
  // GTK 3 settings.ini of $XDG_CONFIG_HOME, then of $XDG_CONFIG_DIRS, else
  // GTK's default "Adwaita". Every variable falls back to its XDG default.
  static IconSearch from_environment();
};

// The file of icon `name` (a bare name; an extension .png, .svg or .xpm is
// dropped): in the user's theme and the themes it inherits, then hicolor,
// then the pixmap directories; PNG or SVG only. Within a theme the size is
// kIconSize exactly (a scalable SVG counts as that), else the nearest larger
// size, else the largest smaller one. None when no file is found.
std::optional<std::filesystem::path> find_icon(const IconSearch& search, std::string_view name);

}  // namespace jorvabel::assets::desktop
