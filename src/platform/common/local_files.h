// The file system itself behind platform::Files.
#pragma once

#include "platform/files.h"

namespace jorvabel::platform::common {

class LocalFiles final : public Files {
 public:
  error::Result<void> remove_tree(const std::filesystem::path& path) override;
};

}  // namespace jorvabel::platform::common
