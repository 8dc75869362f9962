// Files the build writes into the program (src/assets/builtin_icons and the
// front end's app-icon.png), looked up by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace jorvabel::assets::embedded {

struct File {
  std::string_view name;  // "chrome.png", "app-icon.png", ...
  std::span<const std::uint8_t> bytes;
};

// Every embedded file; defined in the generated source.
extern const File kFileTable[];
extern const std::size_t kFileCount;

// The bytes of the embedded file `name`; none when there is no such file.
std::optional<std::span<const std::uint8_t>> find(std::string_view name);

}  // namespace jorvabel::assets::embedded
