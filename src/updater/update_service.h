// The update service: checks the manifest, downloads the package, verifies
// its minisign signature and installs it. The real one works over HTTPS
// (updater/http_update_service.h); unit tests script a fake.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <span>

#include "updater/update.h"

namespace jorvabel::updater {

class UpdateService {
 public:
  virtual ~UpdateService() = default;
  // None when the manifest offers no version newer than the running one.
  virtual Outcome<std::optional<UpdateDescription>> check(const CancelToken& cancel) = 0;
  virtual Outcome<Bytes> download(const UpdateDescription& update, const ChunkCallback& on_chunk,
                                  const CancelToken& cancel) = 0;
  virtual Outcome<void> verify(std::span<const std::uint8_t> package, const UpdateDescription& update) = 0;
  // Replaces the installed program; neither quits nor restarts.
  virtual Outcome<void> install(const UpdateDescription& update, std::span<const std::uint8_t> package) = 0;
};

// Builds an update service whose requests each end after `limit`.
using UpdaterBuilder = std::function<Outcome<std::shared_ptr<UpdateService>>(std::chrono::milliseconds limit)>;

}  // namespace jorvabel::updater
