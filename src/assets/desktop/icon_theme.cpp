/*
 * Resolves an icon name to a file on disk by probing theme directories. from_environment() gathers
 * the base directories, pixmap directories and theme name; find_icon() then takes one theme at a
 * time, parsing its index with read_theme() and testing its size directories with find_in_theme(),
 * and goes on to the next theme only when the current one yields no file. Nothing is cached, so
 * each lookup parses the indexes again, and the IconSearch is only read once it is built.
 */
#include "assets/desktop/icon_theme.h"

#include <cstdlib>
#include <limits>
#include <set>
#include <system_error>

#include "assets/desktop/desktop_entry.h"

namespace jorvabel::assets::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFallbackTheme = "hicolor";
constexpr std::string_view kGtkDefaultTheme = "Adwaita";
// Inherits chains are short; a cycle or a silly depth stops here.
constexpr std::size_t kMaxThemes = 16;

std::string env_or(const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? std::string(v) : std::string(fallback);
}

// Trims spaces and drops blank parts, so "a, ,b" gives "a" and "b" and an empty text gives no
// parts at all. The last part has no separator after it: `at` is npos there, and substr(0, npos)
// takes the rest.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  while (true) {
    const auto at = s.find(sep);
    const std::string_view part = s.substr(0, at);
    const auto first = part.find_first_not_of(' ');
    if (first != std::string_view::npos) parts.emplace_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
    if (at == std::string_view::npos) return parts;
    s = s.substr(at + 1);
  }
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The whole text must be a number: "48px" stops at "p" and gives none, as does an empty text. The
// upper bound also rejects strtol's overflow result and keeps the later sums of size and threshold
// within int.
std::optional<int> to_int(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(text->c_str(), &end, 10);
  if (end == text->c_str() || *end != '\0' || v < 0 || v > 100'000) return std::nullopt;
  return static_cast<int>(v);
}

// One size directory of a theme, as its index describes it.
struct SizeDir {
  std::string name;
  int size = 0;
  bool scalable = false;
  int min_size = 0;
  int max_size = 0;
};

struct Theme {
  std::vector<SizeDir> dirs;
  std::vector<std::string> inherits;
};

// The first base with a readable index settles the theme's directories and parents; indexes in
// later bases are not merged in. Icon files are still looked for under every base by
// find_in_theme().
std::optional<Theme> read_theme(const IconSearch& search, const std::string& name) {
  for (const fs::path& base : search.theme_bases) {
    const auto index = read_key_file(base / name / "index.theme");
    if (!index) continue;
    Theme theme;
    if (auto inherits = key_value(*index, "Icon Theme", "Inherits")) theme.inherits = split(*inherits, ',');
    const auto dirs = key_value(*index, "Icon Theme", "Directories");
    for (const std::string& dir : split(dirs.value_or(""), ',')) {
      const auto size = to_int(key_value(*index, dir, "Size"));
      // A directory without a usable Size cannot be ranked, and one with a Scale such as 2 is left
      // out. A missing or malformed Scale counts as 1.
      if (!size || to_int(key_value(*index, dir, "Scale")).value_or(1) != 1) continue;
      const std::string type = key_value(*index, dir, "Type").value_or("Threshold");
      // The range starts as the single value Size, which is what a Fixed directory keeps; the
      // branches below widen it for the other types.
      SizeDir d{dir, *size, type == "Scalable", *size, *size};
      if (type == "Scalable") {
        d.min_size = to_int(key_value(*index, dir, "MinSize")).value_or(*size);
        d.max_size = to_int(key_value(*index, dir, "MaxSize")).value_or(*size);
      } else if (type != "Fixed") {
        // Any type other than Scalable and Fixed lands here. Size 48 without a Threshold covers 46
        // to 50.
        const int threshold = to_int(key_value(*index, dir, "Threshold")).value_or(2);
        d.min_size = *size - threshold;
        d.max_size = *size + threshold;
      }
      theme.dirs.push_back(std::move(d));
    }
    return theme;
  }
  return std::nullopt;
}

// How well a file of `dir` fits kIconSize: 0 for an exact fit, then every
// larger size by its distance, then every smaller one after all larger ones.
long fit_rank(const SizeDir& dir, bool svg) {
  // With kIconSize 128, fixed directories of 256 and 512 rank 128 and 384, while 96 and 64 rank
  // INT_MAX + 32 and INT_MAX + 64. Adding INT_MAX puts every smaller size behind the larger ones,
  // which needs a long wider than int.
  if ((svg && dir.scalable) || (dir.min_size <= kIconSize && kIconSize <= dir.max_size)) return 0;
  if (dir.size > kIconSize) return dir.size - kIconSize;
  return std::numeric_limits<int>::max() + static_cast<long>(kIconSize - dir.size);
}

std::optional<fs::path> find_in_theme(const IconSearch& search, const Theme& theme, const std::string& theme_name,
                                      std::string_view icon) {
  std::optional<fs::path> best;
  long best_rank = std::numeric_limits<long>::max();
  for (const SizeDir& dir : theme.dirs) {
    for (const fs::path& base : search.theme_bases) {
      for (const std::string_view ext : {".png", ".svg"}) {
        const fs::path candidate = base / theme_name / dir.name / (std::string(icon) + std::string(ext));
        const long rank = fit_rank(dir, ext == ".svg");
        // The strict comparison keeps the first file among equal ranks: index order, then base
        // order, then PNG before SVG. Testing the rank first also spares a disk access for
        // candidates that cannot win.
        if (rank < best_rank && is_file(candidate)) {
          best = candidate;
          best_rank = rank;
        }
      }
    }
    // Rank 0 cannot be beaten, so the remaining directories are skipped.
    if (best_rank == 0) break;
  }
  return best;
}

}  // namespace

IconSearch IconSearch::from_environment() {
  IconSearch search;
  // Without HOME the paths derived from it are left out instead of becoming relative or root
  // paths; the XDG variables still count when set.
  const std::string home = env_or("HOME", "");
  if (!home.empty()) search.theme_bases.push_back(fs::path(home) / ".icons");
  const std::string data_home = env_or("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  if (!data_home.empty()) search.theme_bases.push_back(fs::path(data_home) / "icons");
  for (const std::string& dir : split(env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) {
    search.theme_bases.push_back(fs::path(dir) / "icons");
    search.pixmap_dirs.push_back(fs::path(dir) / "pixmaps");
  }
  std::vector<fs::path> settings;
  const std::string config_home = env_or("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
  if (!config_home.empty()) settings.push_back(fs::path(config_home) / "gtk-3.0" / "settings.ini");
  for (const std::string& dir : split(env_or("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) {
    settings.push_back(fs::path(dir) / "gtk-3.0" / "settings.ini");
  }
  for (const fs::path& file : settings) {
    const auto keys = read_key_file(file);
    if (!keys) continue;
    // A settings file that lacks the key or leaves it empty does not end the search; the next file
    // is tried.
    if (auto name = key_value(*keys, "Settings", "gtk-icon-theme-name"); name && !name->empty()) {
      search.theme_name = *name;
      break;
    }
  }
  if (search.theme_name.empty()) search.theme_name = kGtkDefaultTheme;
  return search;
}

std::optional<fs::path> find_icon(const IconSearch& search, std::string_view name) {
  std::string icon(name);
  for (const std::string_view ext : {".png", ".svg", ".xpm"}) {
    // Each extension is tried once, in this order, so "a.svg.png" becomes "a" but "a.png.svg"
    // becomes "a.png". The size test keeps a name that is just ".png" from becoming empty.
    if (icon.size() > ext.size() && icon.ends_with(ext)) icon.resize(icon.size() - ext.size());
  }
  // A name is one path component: a "/" or ".." would leave the theme tree.
  if (icon.empty() || icon.find('/') != std::string::npos || icon == "." || icon == "..") return std::nullopt;

  // The user's theme, the themes it inherits (breadth first), then hicolor.
  std::vector<std::string> order{search.theme_name};
  // Names are recorded when queued, not when searched, so a parent shared by two themes, or a
  // cycle back to the first, is queued once.
  std::set<std::string> seen{search.theme_name};
  // The loop goes by index because push_back below can reallocate `order` while it is being
  // walked.
  for (std::size_t i = 0; i < order.size() && i < kMaxThemes; ++i) {
    const auto theme = read_theme(search, order[i]);
    if (!theme) continue;
    if (auto found = find_in_theme(search, *theme, order[i], icon)) return found;
    for (const std::string& parent : theme->inherits) {
      if (seen.insert(parent).second) order.push_back(parent);
    }
  }
  // When the chain has already queued hicolor, this step is skipped. The parents hicolor itself
  // names are not followed here.
  if (!seen.contains(std::string(kFallbackTheme))) {
    if (const auto theme = read_theme(search, std::string(kFallbackTheme))) {
      if (auto found = find_in_theme(search, *theme, std::string(kFallbackTheme), icon)) return found;
    }
  }
  // Pixmap directories carry no size information, so the first existing file wins without ranking.
  for (const fs::path& dir : search.pixmap_dirs) {
    for (const std::string_view ext : {".png", ".svg"}) {
      const fs::path candidate = dir / (icon + std::string(ext));
      if (is_file(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace jorvabel::assets::desktop
