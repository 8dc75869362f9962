// Reading the few keys of freedesktop key files (.desktop entries, icon
// theme indexes, GTK settings) that the icon look-up needs.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace jorvabel::assets::desktop {

// Group name → (key → value) of an ini-style key file. Localised keys
// ("Name[de]") are kept under their full names; comments and blank lines are
// skipped; a key repeated in one group keeps its first value.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// Parses `text`; never fails (lines that are neither a group header nor a
// key=value pair are skipped).
KeyFile parse_key_file(std::string_view text);

// Reads and parses the file at `path`; none when it cannot be read or is
// larger than 1 MiB (no key file we read is anywhere near that).
std::optional<KeyFile> read_key_file(const std::filesystem::path& path);

// The value of `key` in `group`, if present.
std::optional<std::string> key_value(const KeyFile& file, std::string_view group, std::string_view key);

}  // namespace jorvabel::assets::desktop
