// Semantic versions (MAJOR.MINOR.PATCH, optional pre-release and build) and
// their precedence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jorvabel::updater {

struct SemanticVersion {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// None unless `text` is a semantic version (leading zeros and empty
// identifiers refused; build metadata read and ignored).
std::optional<SemanticVersion> parse_version(std::string_view text);

// Negative, zero or positive as `a` precedes, equals or follows `b`.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace jorvabel::updater
