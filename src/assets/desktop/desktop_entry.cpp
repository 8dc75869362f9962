/*
 * Reads ini-style key files into nested maps. A file is checked for size, loaded whole and then
 * parsed line by line, with each key stored under the latest group header. Parsing skips what it
 * does not understand, so only a file that cannot be read or is too large gives none.
 */
#include "assets/desktop/desktop_entry.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace jorvabel::assets::desktop {

namespace {

constexpr std::uintmax_t kMaxKeyFileBytes = 1 << 20;

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

KeyFile parse_key_file(std::string_view text) {
  KeyFile file;
  std::map<std::string, std::string>* group = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A header seen again returns to its existing group, so the two parts merge. The pointer
      // stays valid as groups are added because std::map does not move its elements.
      group = &file[std::string(line.substr(1, line.size() - 2))];
      continue;
    }
    const auto eq = line.find('=');
    if (group == nullptr || eq == std::string_view::npos) continue;
    // The split is at the first '=', so "Exec=env A=1 app" gives the key "Exec" and the value "env
    // A=1 app". emplace leaves an existing key alone.
    group->emplace(std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1))));
  }
  return file;
}

std::optional<KeyFile> read_key_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // Checked before opening, so an oversized file is not loaded; exactly 1048576 bytes still
  // passes.
  if (ec || size > kMaxKeyFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return parse_key_file(text);
}

std::optional<std::string> key_value(const KeyFile& file, std::string_view group, std::string_view key) {
  const auto g = file.find(std::string(group));
  if (g == file.end()) return std::nullopt;
  const auto k = g->second.find(std::string(key));
  if (k == g->second.end()) return std::nullopt;
  return k->second;
}

}  // namespace jorvabel::assets::desktop
