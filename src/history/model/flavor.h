// Stored representations of a clip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jorvabel::history::model {

// One representation as stored and written back to the pasteboard on paste.
struct Flavor {
  std::string format;  // such as "text/plain"
  std::vector<std::uint8_t> data;

  bool operator==(const Flavor&) const = default;
};

// A flavor as listed in a clip's detail: its format and the length of its bytes.
struct FlavorInfo {
  std::string format;
  std::uint64_t byte_size = 0;

  bool operator==(const FlavorInfo&) const = default;
};

}  // namespace jorvabel::history::model
