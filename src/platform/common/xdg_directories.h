// Directories from the XDG base-directory variables, read once at
// construction: data $XDG_DATA_HOME/<id> (else ~/.local/share/<id>), cache
// $XDG_CACHE_HOME/<id> (else ~/.cache/<id>), logs $XDG_STATE_HOME/<id>/logs
// (else ~/.local/state/<id>/logs). A variable that is empty or not an absolute
// path is ignored, as the base-directory rules say; with neither it nor an
// absolute HOME the directory cannot be resolved.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directories.h"

namespace jorvabel::platform::common {

class XdgDirectories : public Directories {
 public:
  using Getenv = std::function<std::optional<std::string>(std::string_view)>;

  // `getenv` defaults to the process environment.
  explicit XdgDirectories(std::string identifier, Getenv getenv = {});

  error::Result<std::filesystem::path> data_dir() const override;
  error::Result<std::filesystem::path> cache_dir() const override;
  error::Result<std::filesystem::path> log_dir() const override;

 private:
  error::Result<std::filesystem::path> base(std::string_view variable, std::string_view fallback) const;

  std::string identifier_;
  std::optional<std::string> home_;
  std::optional<std::string> data_home_;
  std::optional<std::string> cache_home_;
  std::optional<std::string> state_home_;
};

}  // namespace jorvabel::platform::common
