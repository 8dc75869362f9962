/*
 * Resolves the program's data, cache and log directories from environment values captured in the
 * constructor, so later changes to the environment have no effect. The public methods go through
 * base, which prefers the XDG variable, then a folder under HOME, and otherwise returns an error.
 * Paths are only composed; nothing is created on disk.
 */
#include "platform/common/xdg_directories.h"

#include <cstdlib>

#include <fmt/format.h>

namespace jorvabel::platform::common {

namespace {

std::optional<std::string> process_env(std::string_view name) {
  // The copy supplies the terminating null that a string_view does not promise.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Only absolute paths count; relative or empty values are ignored.
std::optional<std::string> usable(std::optional<std::string> value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return value;
}

}  // namespace

XdgDirectories::XdgDirectories(std::string identifier, Getenv getenv) : identifier_(std::move(identifier)) {
  // Calling an empty std::function would throw, so the default is filled in before the first
  // lookup.
  if (!getenv) getenv = process_env;
  home_ = usable(getenv("HOME"));
  data_home_ = usable(getenv("XDG_DATA_HOME"));
  cache_home_ = usable(getenv("XDG_CACHE_HOME"));
  state_home_ = usable(getenv("XDG_STATE_HOME"));
}

error::Result<std::filesystem::path> XdgDirectories::base(std::string_view variable,
                                                          std::string_view fallback) const {
  // Any name other than the first two selects the state directory, so a further variable needs its
  // own branch.
  const std::optional<std::string>* set = variable == "XDG_DATA_HOME"    ? &data_home_
                                          : variable == "XDG_CACHE_HOME" ? &cache_home_
                                                                         : &state_home_;
  if (*set) return std::filesystem::path(**set) / identifier_;
  // The fallback must stay relative: joining an absolute path would discard home_.
  if (home_) return std::filesystem::path(*home_) / fallback / identifier_;
  return std::unexpected(
      error::AppError::platform(fmt::format("cannot resolve the {} directory: neither {} nor HOME is set",
                                            fallback, variable)));
}

error::Result<std::filesystem::path> XdgDirectories::data_dir() const {
  return base("XDG_DATA_HOME", ".local/share");
}

error::Result<std::filesystem::path> XdgDirectories::cache_dir() const { return base("XDG_CACHE_HOME", ".cache"); }

error::Result<std::filesystem::path> XdgDirectories::log_dir() const {
  auto dir = base("XDG_STATE_HOME", ".local/state");
  if (!dir) return dir;
  return *dir / "logs";
}

}  // namespace jorvabel::platform::common
