// The application a clip came from.
#pragma once

#include <string>

namespace jorvabel::history::model {

struct SourceApp {
  std::string id;
  std::string name;

  // False for the macOS login window (by name, by id, or by an id that is a
  // path ending in it; ASCII case-insensitive), true otherwise. Clips taken
  // while the login window was in front must not show it as their source.
  static bool is_meaningful(const SourceApp& source);
  bool is_meaningful() const { return is_meaningful(*this); }

  bool operator==(const SourceApp&) const = default;
};

}  // namespace jorvabel::history::model
