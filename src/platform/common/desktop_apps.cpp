/*
 * Finds the desktop entry behind a window or behind a name that an application gives itself. Both
 * searches start from all_entries, which reads the entry files afresh on each call in folder
 * order, so the first match comes from the most important folder. They share exec_program and
 * same_file to tie an entry to an executable, and localized_name to pick the name shown.
 * DesktopLookup carries the folders and locales, taken from the environment unless the caller
 * supplies its own.
 */
#include "platform/common/desktop_apps.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace jorvabel::platform::common {
namespace fs = std::filesystem;
namespace {

// No desktop entry comes near this; anything larger is not read.
constexpr std::uintmax_t kMaxEntryBytes = 1 << 20;

struct DesktopEntry {
  fs::path path;
  std::string id;  // "org.example.App" for <dir>/org.example.App.desktop
  std::map<std::string, std::string, std::less<>> keys;  // of the [Desktop Entry] group
};

// A variable set to an empty string counts as unset and gives the fallback.
std::string env_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::move(fallback);
}

// Drops empty parts: "/a::/b" gives "/a" and "/b", and an empty text gives no parts at all.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Stripping "\r" lets files with CRLF line ends read like the others, since getline removes just
// the "\n".
std::string trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Gives none for a file that is too large or unreadable, or whose Type is something other than
// Application. An entry with no Type is accepted.
std::optional<DesktopEntry> read_entry(const fs::path& path, std::string id) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec || size > kMaxEntryBytes) return std::nullopt;
  std::ifstream in(path);
  if (!in) return std::nullopt;
  DesktopEntry entry{path, std::move(id), {}};
  bool in_main_group = false;
  std::string line;
  while (std::getline(in, line)) {
    std::string text = trim(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      // Later groups, such as those for extra actions, can carry their own Name and Exec, which
      // must not mix with the main ones.
      in_main_group = text == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    auto eq = text.find('=');
    if (eq == std::string::npos) continue;
    // Keeps the first value when a key is repeated. The split is at the first "=", so a value may
    // contain more of them.
    entry.keys.try_emplace(trim(std::string_view(text).substr(0, eq)), trim(std::string_view(text).substr(eq + 1)));
  }
  auto type = entry.keys.find("Type");
  if (type != entry.keys.end() && type->second != "Application") return std::nullopt;
  return entry;
}

// Every entry visible to the user: an id found in an earlier folder hides
// the same id in later ones. Ids of entries in sub-folders join the folder
// names with "-".
std::vector<DesktopEntry> all_entries(const DesktopLookup& lookup) {
  std::vector<DesktopEntry> entries;
  std::set<std::string> seen;
  for (const auto& dir : lookup.application_dirs) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, ec), end;
    // A missing or unreadable folder sets the error and is skipped; an error while advancing ends
    // that folder's walk but keeps the entries already found.
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path& path = it->path();
      if (path.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
      // For example, "kde/viewer.desktop" below the folder gets the id "kde-viewer".
      std::string id = path.lexically_relative(dir).replace_extension().generic_string();
      std::ranges::replace(id, '/', '-');
      // The id is recorded before the file is read, so an entry that read_entry rejects still
      // hides the same id in later folders.
      if (!seen.insert(id).second) continue;
      if (auto entry = read_entry(path, id)) entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

std::string value_of(const DesktopEntry& entry, std::string_view key) {
  auto it = entry.keys.find(key);
  return it == entry.keys.end() ? std::string() : it->second;
}

// The program an Exec line starts: its first word, unquoted, past an "env"
// prefix and its VAR=value words, found through $PATH when not absolute.
std::optional<fs::path> exec_program(std::string_view exec) {
  // For "env LANG=C viewer %U", "env" sets the flag, "LANG=C" is skipped, and "viewer" ends the
  // loop and is searched for in $PATH.
  std::istringstream words{std::string(exec)};
  std::string word;
  bool after_env = false;
  while (words >> word) {
    if (word.size() >= 2 && (word.front() == '"' || word.front() == '\'') && word.back() == word.front()) {
      word = word.substr(1, word.size() - 2);
    }
    if (!after_env && word == "env") {
      after_env = true;
      continue;
    }
    if (after_env && word.find('=') != std::string::npos) continue;
    break;
  }
  if (word.empty()) return std::nullopt;
  if (word.front() == '/') return fs::path(word);
  for (const auto& dir : split(env_or("PATH", "/usr/local/bin:/usr/bin:/bin"), ':')) {
    fs::path candidate = fs::path(dir) / word;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

// Compares the files themselves rather than their paths, so a symbolic link matches its target. A
// path that cannot be examined counts as different.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// With locales "zh_CN" and "zh" it tries Name[zh_CN], Name[zh] and then the plain Name; an empty
// translation is passed over.
std::string localized_name(const DesktopEntry& entry, const std::vector<std::string>& locales) {
  for (const auto& locale : locales) {
    auto value = value_of(entry, "Name[" + locale + "]");
    if (!value.empty()) return value;
  }
  return value_of(entry, "Name");
}

// Gives an empty string when the file cannot be opened.
std::string read_first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::optional<AppIdentity> find_application(std::string_view value, const DesktopLookup& lookup) {
  if (value.empty()) return std::nullopt;
  std::string id(value);
  // 8 is the length of ".desktop".
  if (id.ends_with(".desktop")) id.resize(id.size() - 8);
  std::error_code ec;
  // A path that does not exist is compared as an id instead and finds nothing, because ids have
  // their slashes replaced.
  const bool is_path = value.front() == '/' && fs::exists(fs::path(value), ec);
  for (const auto& entry : all_entries(lookup)) {
    bool match = false;
    if (is_path) {
      auto program = exec_program(value_of(entry, "Exec"));
      match = same_file(entry.path, fs::path(value)) || (program && same_file(*program, fs::path(value)));
    } else {
      match = entry.id == id;
    }
    if (match) return AppIdentity{entry.path.string(), localized_name(entry, lookup.locales)};
  }
  return std::nullopt;
}

DesktopLookup DesktopLookup::from_environment() {
  DesktopLookup lookup;
  std::string home = env_or("HOME", "");
  std::string data_home = env_or("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  // With neither XDG_DATA_HOME nor HOME set there is no user folder, and the system ones are
  // searched alone.
  if (!data_home.empty()) lookup.application_dirs.push_back(fs::path(data_home) / "applications");
  for (const auto& dir : split(env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) {
    lookup.application_dirs.push_back(fs::path(dir) / "applications");
  }
  std::string locale = env_or("LC_ALL", env_or("LC_MESSAGES", env_or("LANG", "")));
  // "ll_CC.ENCODING@MODIFIER": try ll_CC@MODIFIER, ll_CC, ll@MODIFIER, ll.
  std::string modifier;
  // The modifier is cut off before the encoding, because erasing from the dot would take it along.
  // "sr_RS.UTF-8@latin" leaves "@latin" and "sr_RS", which give sr_RS@latin, sr_RS, sr@latin and
  // sr.
  if (auto at = locale.find('@'); at != std::string::npos) {
    modifier = locale.substr(at);
    locale.erase(at);
  }
  if (auto dot = locale.find('.'); dot != std::string::npos) locale.erase(dot);
  // "C.UTF-8" has become "C" by now, so it too leaves the list empty and the plain Name is used.
  if (!locale.empty() && locale != "C" && locale != "POSIX") {
    std::string language = locale.substr(0, locale.find('_'));
    if (!modifier.empty()) lookup.locales.push_back(locale + modifier);
    lookup.locales.push_back(locale);
    if (language != locale) {
      if (!modifier.empty()) lookup.locales.push_back(language + modifier);
      lookup.locales.push_back(language);
    }
  }
  return lookup;
}

std::optional<AppIdentity> identify_application(std::string_view wm_class, std::int32_t pid,
                                                const DesktopLookup& lookup) {
  std::optional<fs::path> exe;
  std::string comm;
  if (pid > 0) {
    fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    fs::path target = fs::read_symlink(proc / "exe", ec);
    // When the link cannot be read, exe stays empty, which skips the Exec comparison and the
    // fallback id.
    if (!ec) exe = target;
    comm = read_first_line(proc / "comm");
  }

  auto entries = all_entries(lookup);
  // Points into entries, which must stay unchanged while this is in use.
  const DesktopEntry* match = nullptr;
  if (!wm_class.empty()) {
    // Each rule goes through the whole list before the next is tried, so a StartupWMClass match in
    // a late folder beats an id match in an early one.
    for (const auto& entry : entries) {
      if (value_of(entry, "StartupWMClass") == wm_class) { match = &entry; break; }
    }
    if (!match) {
      for (const auto& entry : entries) {
        if (equal_ignoring_ascii_case(entry.id, wm_class)) { match = &entry; break; }
      }
    }
  }
  if (!match && exe) {
    for (const auto& entry : entries) {
      auto program = exec_program(value_of(entry, "Exec"));
      if (program && same_file(*program, *exe)) { match = &entry; break; }
    }
  }

  AppIdentity app;
  if (match) {
    app.id = match->path.string();
    app.name = localized_name(*match, lookup.locales);
  } else if (exe) {
    app.id = exe->string();
  }
  // Also covers a matched entry that has no Name.
  if (app.name.empty()) app.name = wm_class.empty() ? comm : std::string(wm_class);
  if (app.id.empty() && app.name.empty()) return std::nullopt;
  return app;
}

}  // namespace jorvabel::platform::common
